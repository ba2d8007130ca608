#include "generation/LaunchCheck.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "common/MDialogUtils.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/PathLook.h"

namespace orvalis {
namespace {

[[noreturn]] void fail(const std::string& description) { throw platform::Error(kLaunchCheckFailed, description); }

// Typed numbers take no thousands separators: "445.123" in a comma locale is refused like "445.25"
// instead of reading as 445123.
constexpr platform::NumberForm kTyped = platform::NumberForm::Typed;

bool isPositiveNumber(const std::string& text, const platform::NumberLocale& locale) {
  return platform::isNumber(text, locale, kTyped) && platform::leadingNumber(text, locale) > 0;
}

// U+0000 to U+001F and U+007F; in UTF-8 these are single bytes that no other character uses.
bool hasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// The path a write to `path` lands on: links and "." or ".." resolved as far as the path exists.
std::filesystem::path landingPath(const std::string& path) {
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  if (ec) return std::filesystem::absolute(std::filesystem::path(path), ec).lexically_normal();
  return real;
}

// The locale number of a fragment text, with a message that names the fragment.
double fragmentNumber(const std::string& text, int slot, const char* what, const platform::NumberLocale& locale) {
  if (!platform::isNumber(text, locale, kTyped))
    throw platform::Error(platform::number(platform::Failure::TypeMismatch),
                          "Fragment " + std::to_string(slot + 1) + " " + what + " is not a number.");
  return platform::localeNumber(text, locale, kTyped);
}

}  // namespace

std::string MaxMRMRangeMessage() {
  return std::string(kMaxMRMMessage) + "  min = 1, max = " + platform::formatInteger(kMaxTransitionsPerMethod) + ".";
}

int32_t CheckMaxMRM(const std::string& maxMRMText, const platform::NumberLocale& locale) {
  if (maxMRMText.empty() || !platform::isNumber(maxMRMText, locale, kTyped)) fail(kMaxMRMMessage);
  int32_t value = 0;
  try {
    value = platform::localeToInt32(maxMRMText, locale, kTyped);
  } catch (const platform::Error&) {
    // Beyond 32 bits: as far out of range as it gets.
    fail(MaxMRMRangeMessage());
  }
  if (value < 1 || value > kMaxTransitionsPerMethod) fail(MaxMRMRangeMessage());
  return value;
}

void CheckNewMethodName(const std::string& newMethod) {
  // A control character has no place in a file name, and a TAB or line end would break the
  // settings file that keeps the name.
  if (hasControlCharacter(newMethod))
    fail("The new method name must not contain a control character (such as TAB, line feed or NUL).");
  // "\" is refused too: it separates folders on the Windows build.
  if (newMethod.find_first_of("/\\") != std::string::npos || newMethod == "." || newMethod == "..")
    fail("The new method name must not contain a path separator or be '.' or '..'.");
}

void CheckStarterKept(const std::string& starterMethod, const std::vector<std::string>& methodPaths) {
  CheckStarterKept(starterMethod, methodPaths, platform::LookAtPaths(methodPaths));
}

void CheckStarterKept(const std::string& starterMethod, const std::vector<std::string>& methodPaths,
                      const std::vector<platform::PathLook>& looks) {
  const auto starter = landingPath(starterMethod);
  const std::string starterName = starter.filename().string();
  // A run's methods share one folder: resolve each folder once, and a name itself only where it
  // is a link, so that a run of thousands of methods costs one look at each name.
  std::unordered_map<std::string, std::filesystem::path> folders;
  for (std::size_t k = 0; k < methodPaths.size(); ++k) {
    const std::string& path = methodPaths[k];
    const auto slash = path.rfind('/');
    const bool link = looks.at(k).link;
    // A name that is no link lands in its folder under itself: only the starter's own name can
    // land on it, and the paths of the other names need not be made and compared.
    const std::string name = path.substr(slash + 1);
    if (!link && name != starterName) continue;
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    auto [it, added] = folders.try_emplace(folder);
    if (added) it->second = landingPath(folder);
    const auto landing = link ? landingPath(path) : it->second / name;
    if (landing == starter) fail(kReplacesStarterMessage);
  }
}

void CheckMethodNamesFit(const std::string& newMethod, const std::vector<std::string>& methodPaths) {
  // The paths share a folder and differ only in their numbers: the longest one is the one to try.
  const auto longest = std::max_element(methodPaths.begin(), methodPaths.end(),
                                        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  if (longest == methodPaths.end()) return;
  const std::size_t slash = longest->rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : longest->substr(0, slash + 1);
  const std::string file = longest->substr(folder.size());
  // What follows the new name in the file's name (" 12.dam"), when the path is made so.
  if (file.size() < newMethod.size() || file.compare(0, newMethod.size(), newMethod) != 0) return;
  const std::string tail = file.substr(newMethod.size());
  const std::size_t nameMax = platform::fileNameLimit(folder);
  // Why a name of `bytes` bytes would not fit, or nothing.
  const auto misfit = [&](std::size_t bytes) -> std::optional<std::string> {
    const std::string name = (bytes == newMethod.size() ? newMethod : std::string(bytes, 'x')) + tail;
    const std::string temp = platform::temporaryNameOf(name);
    const std::string shownFolder = folder.empty() ? std::string(".") : folder;
    const std::string with = "with \"" + tail + "\" ";
    const std::string limit = ", and " + shownFolder + " takes names of at most " + std::to_string(nameMax) + " bytes";
    if (name.size() > nameMax)
      return with + "its method file name would have " + std::to_string(name.size()) + " bytes" + limit;
    if (temp.size() > nameMax)
      return with + "the hidden temporary a save writes first would have " + std::to_string(temp.size()) + " bytes" + limit;
    const std::size_t path = folder.size() + std::max(name.size(), temp.size());
    if (path > platform::kPathLimit)
      return with + "the path of its method file (or of the temporary a save writes first) would have " +
             std::to_string(path) + " bytes, more than the " + std::to_string(platform::kPathLimit) + " the system takes";
    return std::nullopt;
  };
  const auto why = misfit(newMethod.size());
  if (!why) return;
  std::size_t may = std::min(newMethod.size(), nameMax);
  while (may > 0 && misfit(may)) --may;
  const std::string say =
      may > 0 ? "The new method name may have at most " + std::to_string(may) + " bytes."
              : "Choose a starter in a folder with a shorter path.";
  fail("The new method name (" + std::to_string(newMethod.size()) + " bytes) is too long: " + *why + ". " + say);
}

std::unique_ptr<MVelmoraProcessing> CheckAndPrepareRun(const LaunchInput& input,
                                                       const std::shared_ptr<MProcPrefs>& prefs,
                                                       const platform::NumberLocale& locale, bool saveSettings,
                                                       const GenerationOptions& options) {
  if (!prefs) throw platform::makeError(platform::Failure::InvalidArgument, "no processing preferences are loaded");
  MProcPrefs& p = *prefs;
  p.BUseOrvalisSettings(input.useOrvalis);

  if (!isPositiveNumber(input.parentMass, locale)) fail("Please specify parent mass value.");
  p.ParentMass(platform::localeNumber(input.parentMass, locale, kTyped));

  if (hasControlCharacter(input.starterMethod) || !MDialogUtils::FileExists(input.starterMethod))
    fail("Please specify valid starter method.");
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
    if (!platform::isNumber(input.dwellTime, locale, kTyped)) fail("Please specify minimum MRM dwell time.");
    p.DwellTime(platform::localeNumber(input.dwellTime, locale, kTyped));
  }

  auto processing = std::make_unique<MVelmoraProcessing>(prefs);
  // Before the list is built below: the options shape it.
  processing->SetOptions(options);
  std::string starter = p.StarterMethod();
  const bool isIda = processing->IsIDAMethod2(starter);
  if (!input.mrmMode && !isIda) fail("Selected method is not an IDA experiment.");

  if (input.mrmMode && !isPositiveNumber(input.fragmentMass[0], locale))
    fail("Fragment mass must be entered to create MRM methods.");

  // The include boxes are enabled only in MRM mode.
  if (input.mrmMode && !input.includeFragments && !input.includeNL) fail("Please specify the fragments to be included.");
  p.IncludeCommonFragments(input.includeFragments);
  p.IncludeCommonNL(input.includeNL);

  // How many methods an MRM run writes is known only from its transition list, so it is built
  // here: a run that would replace its starter, or whose options refuse the list or its plan,
  // stops before the settings or any method are written. A transformations file that cannot be
  // read is the run's own failure: GetAndProcess reads it again and reports it, after the
  // settings are saved, as ever.
  bool offsetsRead = true;
  try {
    processing->ReadTransformationOffsets();
  } catch (const std::exception&) {
    offsetsRead = false;
  }
  if (offsetsRead) processing->Prepare();

  if (saveSettings) p.SaveSettings();
  return processing;
}

}  // namespace orvalis
