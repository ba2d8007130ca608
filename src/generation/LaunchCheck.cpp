#include "generation/LaunchCheck.h"

#include "common/MDialogUtils.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"

namespace orvalis {
namespace {

[[noreturn]] void fail(const std::string& description) { throw platform::Error(kLaunchCheckFailed, description); }

bool isPositiveNumber(const std::string& text, const platform::NumberLocale& locale) {
  return platform::isNumber(text, locale) && platform::leadingNumber(text) > 0;
}

// The locale number of a fragment text, with a message that names the fragment.
double fragmentNumber(const std::string& text, int slot, const char* what, const platform::NumberLocale& locale) {
  if (!platform::isNumber(text, locale))
    throw platform::Error(platform::number(platform::Failure::TypeMismatch),
                          "Fragment " + std::to_string(slot + 1) + " " + what + " is not a number.");
  return platform::localeNumber(text, locale);
}

}  // namespace

std::string MaxMRMRangeMessage() {
  return std::string(kMaxMRMMessage) + "  min = 1, max = " + platform::formatInteger(kMaxTransitionsPerMethod) + ".";
}

int32_t CheckMaxMRM(const std::string& maxMRMText, const platform::NumberLocale& locale) {
  if (maxMRMText.empty() || !platform::isNumber(maxMRMText, locale)) fail(kMaxMRMMessage);
  int32_t value = 0;
  try {
    value = platform::localeToInt32(maxMRMText, locale);
  } catch (const platform::Error&) {
    // Beyond 32 bits: as far out of range as it gets.
    fail(MaxMRMRangeMessage());
  }
  if (value < 1 || value > kMaxTransitionsPerMethod) fail(MaxMRMRangeMessage());
  return value;
}

void CheckNewMethodName(const std::string& newMethod) {
  if (newMethod.find('\0') != std::string::npos) fail("The new method name must not contain a NUL character.");
  // "\" is refused too: it separates folders on the Windows build.
  if (newMethod.find_first_of("/\\") != std::string::npos || newMethod == "." || newMethod == "..")
    fail("The new method name must not contain a path separator or be '.' or '..'.");
}

std::unique_ptr<MVelmoraProcessing> CheckAndPrepareRun(const LaunchInput& input,
                                                       const std::shared_ptr<MProcPrefs>& prefs,
                                                       const platform::NumberLocale& locale, bool saveSettings) {
  if (!prefs) throw platform::makeError(platform::Failure::InvalidArgument, "no processing preferences are loaded");
  MProcPrefs& p = *prefs;
  p.BUseOrvalisSettings(input.useOrvalis);

  if (!isPositiveNumber(input.parentMass, locale)) fail("Please specify parent mass value.");
  p.ParentMass(platform::localeNumber(input.parentMass, locale));

  if (!MDialogUtils::FileExists(input.starterMethod)) fail("Please specify valid starter method.");
  p.StarterMethod(input.starterMethod);

  if (input.newMethod.empty()) fail("Please specify new method name.");
  CheckNewMethodName(input.newMethod);
  p.NewMethod(input.newMethod);

  if (input.mrmMode) {
    for (int n = 0; n < kFragmentSlots; ++n) {
      const auto slot = static_cast<std::size_t>(n);
      if (input.fragmentMass[slot].empty()) {
        p.FragmentMass(n, 0.0);
        p.FragmentCE(n, 0.0);
        continue;
      }
      p.FragmentMass(n, fragmentNumber(input.fragmentMass[slot], n, "mass", locale));
      if (input.fragmentCE[slot].empty()) fail("Please specify CE for Fragment " + std::to_string(n + 1));
      p.FragmentCE(n, fragmentNumber(input.fragmentCE[slot], n, "CE", locale));
    }
    p.MaxMRM(CheckMaxMRM(input.maxMRM, locale));
    if (!platform::isNumber(input.dwellTime, locale)) fail("Please specify minimum MRM dwell time.");
    p.DwellTime(platform::localeNumber(input.dwellTime, locale));
  }

  auto processing = std::make_unique<MVelmoraProcessing>(prefs);
  std::string starter = p.StarterMethod();
  const bool isIda = processing->IsIDAMethod2(starter);
  if (!input.mrmMode && !isIda) fail("Selected method is not an IDA experiment.");

  if (input.mrmMode && !isPositiveNumber(input.fragmentMass[0], locale))
    fail("Fragment mass must be entered to create MRM methods.");

  // The include boxes are enabled only in MRM mode.
  if (input.mrmMode && !input.includeFragments && !input.includeNL) fail("Please specify the fragments to be included.");
  p.IncludeCommonFragments(input.includeFragments);
  p.IncludeCommonNL(input.includeNL);

  if (saveSettings) p.SaveSettings();
  return processing;
}

}  // namespace orvalis
