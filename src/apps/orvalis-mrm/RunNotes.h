#pragma once
// What a run tells on standard error beside its work, so that nothing it leaves out or leaves
// alone is taken for a fault: the structure's formula, fragments above the parent, rows and
// transitions left out, older methods of the same name.

#include "generation/GenerationOptions.h"
#include "generation/LaunchCheck.h"
#include "generation/MVelmoraProcessing.h"
#include "generation/TransformationOffsets.h"
#include "platform/LocaleNumbers.h"
#include "settings/MProcPrefs.h"
#include "structure/ParentFormula.h"

namespace orvalis_mrm {

/// What the structure's formula leaves out, or why it gives none, so that the parent's m/z is
/// never taken from a counter-ion or quietly from the table's offsets.
void noteStructureFormula(const structure::ParentFormula& formula);

/// A fragment of the parent's charge is lighter than the parent, so lies below it: one above is
/// most likely a fragment of another molecule or a typing slip. The run goes on; the user is told.
void warnFragmentsAboveParent(const orvalis::LaunchInput& in, const orvalis::GenerationOptions& options,
                              const platform::NumberLocale& locale);

/// The list keeps the first of the used rows whose offsets are equal at one decimal (SO3 79.957
/// and HPO3 79.966 give the same Q1s): the rows left out are named, so that a missing metabolite
/// is not taken for a fault of the run.
void noteCoincidentRows(const orvalis::TransformationOffsets& offsets);

/// The transitions left out because they cannot exist, named once, one line a metabolite, so that
/// a missing transition is not taken for a fault of the run.
void noteImpossibleTransitions(const orvalis::PlannedTransitions& planned);

/// Methods an earlier run of the same name left with higher numbers than this run wrote stay as
/// they were (they may be wanted), where they could be taken for this run's: they are named.
void noteLeftovers(const orvalis::MVelmoraProcessing& run, const orvalis::MProcPrefs& prefs);

}  // namespace orvalis_mrm
