#pragma once
// The checks that precede a run ("Make Methods" and orvalis-mrm generate): fixed order, exact
// messages, each passing value copied into the preferences as it passes.

#include <array>
#include <memory>
#include <string>

#include "generation/MVelmoraProcessing.h"
#include "platform/LocaleNumbers.h"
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
inline constexpr int kLaunchCheckFailed = 5;
inline constexpr const char* kMaxMRMMessage = "Please specify valid number of the MRM transitions per method.";

/// kMaxMRMMessage with the allowed range: "...  min = 1, max = 300.".
std::string MaxMRMRangeMessage();

/// The maximum from its text. @throw Error with "Please specify valid number of the MRM
/// transitions per method." (and "  min = 1, max = 300." when out of range).
int32_t CheckMaxMRM(const std::string& maxMRMText, const platform::NumberLocale& locale);

/// Refuses a new method name that would write outside the starter's folder (a path separator,
/// "." or ".."). @throw Error with our message.
void CheckNewMethodName(const std::string& newMethod);

/// Runs the checks in order against `prefs`, copying values as they pass, and saves the settings
/// when all pass (unless `saveSettings` is false: a trial that must leave the file alone).
/// Returns the run's generation object (made during the checks), ready for GetAndProcess.
/// @throw Error with the first failing check's message.
std::unique_ptr<MVelmoraProcessing> CheckAndPrepareRun(const LaunchInput& input,
                                                       const std::shared_ptr<MProcPrefs>& prefs,
                                                       const platform::NumberLocale& locale,
                                                       bool saveSettings = true);

}  // namespace orvalis
