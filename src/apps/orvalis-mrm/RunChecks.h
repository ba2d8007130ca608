#pragma once
// The command line's checks beyond the dialog's: what the host would refuse only part way
// through a run, or take and make nothing of, refused before anything is saved; and the second
// line it adds to the dialog's messages that do not say what was wrong.

#include <string>
#include <vector>

#include "ChemistryOptions.h"
#include "RunOptions.h"
#include "apps/ProtectedFiles.h"
#include "generation/LaunchCheck.h"
#include "generation/MVelmoraProcessing.h"
#include "platform/Error.h"
#include "platform/LocaleNumbers.h"
#include "platform/PathLook.h"
#include "settings/MProcPrefs.h"

namespace orvalis_mrm {

/// The command line adds a second line to the messages that do not say what was wrong.
platform::Error withReason(const platform::Error& e, const orvalis::LaunchInput& in, const orvalis::MProcPrefs& prefs,
                           bool parentGiven, const platform::NumberLocale& locale);

/// A metabolite's formula is its count times its row's formula: a count that is no whole
/// number would be rounded to another one, which the row's mass offset may not be.
/// @throw platform::Error (kLaunchCheckFailed) naming the metabolite and its count.
void checkCounts(const orvalis::PlannedTransitions& planned);

/// In an MRM run a loss larger than a fragment (or than the parent) gives a negative m/z, which the
/// host refuses only while it writes the methods, naming neither the row nor the fragment. (An IDA
/// method leaves out the inclusion entries it refuses.)
/// @throw platform::Error (kLaunchCheckFailed) naming the metabolite, fragment and transition.
void checkMasses(const orvalis::PlannedTransitions& planned);

/// A folder (or FIFO, device) where a method of the run goes makes the run fail once earlier
/// methods are in place, leaving methods of two runs; refused before anything is saved, so that
/// --dry-run and transitions fail as the run would.
/// @throw platform::Error (kLaunchCheckFailed) naming the method and what is in its place.
void checkMethodPlaces(const std::vector<std::string>& paths, const std::vector<platform::PathLook>& looks);

/// The files a run reads or keeps: its starter, the data folder's files, a molfile, the Orvalis
/// transformations file the registry names.
apps::ProtectedFiles protectedFilesOf(const RunOptions& o, const orvalis::MProcPrefs& prefs, const std::string& orvalisFile);

/// A method written through a link (or onto another name) of one of the run's own files would
/// replace it; the starter's own check compares paths only.
/// @throw platform::Error (kLaunchCheckFailed) naming the method and the file it would replace.
void checkMethodsKeep(const std::vector<std::string>& paths, const std::vector<platform::PathLook>& looks,
                      const apps::ProtectedFiles& kept);

/// The host refuses a negative dwell time only while it writes the methods, after the settings
/// are saved, and takes 0 or any length; the dialog's check reads only that it is a number. A
/// dwell time given is checked with the other values given (checkGivenValues).
/// @throw platform::Error (kLaunchCheckFailed) naming the saved time and the way out.
void checkSavedDwellTime(const orvalis::LaunchInput& in, const orvalis::MProcPrefs& prefs,
                         const platform::NumberLocale& locale);

/// A parent m/z made from --parent-formula (or the structure's formula) lies within the limit a
/// given one must keep.
/// @throw CLI::ValidationError naming the option that gave the formula.
void checkParentFromFormula(const RunOptions& o, const ChemistryOptions& chemistry, const orvalis::LaunchInput& in,
                            const platform::NumberLocale& locale);

/// Every number or name given is read as the run needs it before anything is read or saved: a
/// value the dialog's checks would refuse with a message that names no option, or the host would
/// take and make no method of, is a usage error naming the option and the text. A fragment slot
/// with no m/z, or 0, would be an empty slot to the run, and the given fragment dropped without a
/// word.
/// @throw CLI::ValidationError (or another CLI usage error) naming the option and its text.
void checkGivenValues(const RunOptions& o);

/// A predicted CE beyond the instrument's limits fails the run with the dialog's message, which
/// names no transition and no CE: the first the run would write is named on a line of its own.
platform::Error withPredictedCe(const platform::Error& e, const orvalis::MVelmoraProcessing& run,
                                const orvalis::MProcPrefs& prefs);

}  // namespace orvalis_mrm
