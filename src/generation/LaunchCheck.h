#pragma once
// The checks that precede a run ("Make Methods" and orvalis-mrm generate): fixed order, exact
// messages, each passing value copied into the preferences as it passes.

#include "platform/ErrorTable.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "generation/MVelmoraProcessing.h"
#include "platform/LocaleNumbers.h"
#include "platform/PathLook.h"
#include "settings/MProcPrefs.h"

namespace orvalis {

/// The most MRM transitions one method may hold.
inline constexpr int32_t kMaxTransitionsPerMethod = 300;

/// The dialog's controls as texts and states.
struct LaunchInput {
  bool useOrvalis = false;         ///< Option1 selected
  std::string parentMass;          ///< ParMassTxt
  std::string starterMethod;       ///< AcqMethodTxt
  std::string newMethod;           ///< NewNameTxt
  std::array<std::string, kFragmentSlots> fragmentMass;  ///< FrMassTxt(0..4)
  std::array<std::string, kFragmentSlots> fragmentCE;    ///< FrCETxt(0..4)
  std::string maxMRM;              ///< MaxMRMTxt
  std::string dwellTime;           ///< DwellTxt
  bool mrmMode = true;             ///< Opt_BuildMRM selected (else IDA mode)
  bool includeFragments = true;    ///< IncludeFragmentsChk checked
  bool includeNL = true;           ///< IncludeNLChk checked
};

/// Number carried by the failures of the launch checks (the user sees only the description).
inline constexpr int kLaunchCheckFailed = platform::number(platform::ScriptFailure::LaunchCheck);
inline constexpr const char* kMaxMRMMessage = "Please specify valid number of the MRM transitions per method.";

/// kMaxMRMMessage with the allowed range: "...  min = 1, max = 300.".
std::string MaxMRMRangeMessage();

/// The maximum from its text. @throw Error with "Please specify valid number of the MRM
/// transitions per method." (and "  min = 1, max = 300." when out of range).
int32_t CheckMaxMRM(const std::string& maxMRMText, const platform::NumberLocale& locale);

inline constexpr const char* kReplacesStarterMessage =
    "The new method would replace the starter method. Please choose another new method name.";

/// Refuses a new method name that would write outside the starter's folder (a path separator,
/// "." or "..") or that holds a control character (U+0000 to U+001F, U+007F).
/// @throw Error with our message.
void CheckNewMethodName(const std::string& newMethod);

/// Refuses a run one of whose method paths would land on the starter method: the paths are
/// compared as a write resolves them (symbolic links, "." and ".." followed).
/// @throw Error with kReplacesStarterMessage.
void CheckStarterKept(const std::string& starterMethod, const std::vector<std::string>& methodPaths);
/// The same with each path's look, taken beforehand (`looks[k]` of `methodPaths[k]`).
void CheckStarterKept(const std::string& starterMethod, const std::vector<std::string>& methodPaths,
                      const std::vector<platform::PathLook>& looks);

/// Refuses a run whose longest method file name, or the name of the hidden temporary a save
/// writes first, is longer than the folder takes (its name limit, 255 bytes on most file
/// systems), or whose path of either is longer than the system takes (PATH_MAX): the host would
/// write the methods before it and fail there. The message says how many bytes the new method
/// name may have. @throw Error.
void CheckMethodNamesFit(const std::string& newMethod, const std::vector<std::string>& methodPaths);

/// Runs the checks in order against `prefs`, copying values as they pass, and saves the settings
/// when all pass (unless `saveSettings` is false: a trial that must leave the file alone).
/// The last check builds the run's transition list, which tells every name the run writes, and
/// refuses a run that would replace its starter, or whose options refuse the list or its plan,
/// before anything is written; only a transformations file that cannot be read is left for
/// GetAndProcess to report.
/// Returns the run's generation object (made during the checks, with `options`), ready for
/// GetAndProcess. @throw Error with the first failing check's message.
std::unique_ptr<MVelmoraProcessing> CheckAndPrepareRun(const LaunchInput& input,
                                                       const std::shared_ptr<MProcPrefs>& prefs,
                                                       const platform::NumberLocale& locale,
                                                       bool saveSettings = true,
                                                       const GenerationOptions& options = {});

}  // namespace orvalis
