#include "settings/MProcPrefs.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "common/MDialogUtils.h"
#include "host/DataFolderService.h"
#include "platform/AnsiText.h"
#include "platform/ComponentModel.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/VelmoraHome.h"
#include "settings/TextFileReader.h"

namespace orvalis {
namespace {

constexpr const char* kProjectsWord = "Projects";

constexpr const char* kKeyUseOrvalis = "Use Orvalis Transitions?";
constexpr const char* kKeyParentMass = "Parent Mass:";
constexpr std::string_view kKeyFragmentStem = "Fragment Mass ";
constexpr const char* kKeyStarterMethod = "Starter Acquisition Method:";
constexpr const char* kKeyNewMethod = "New Method Name:";
constexpr const char* kKeyDwellTime = "Dwell Time:";
constexpr const char* kKeyMaxMRM = "Maximum MRM Transitions:";
constexpr const char* kKeyBuildInclusionList = "Build Inclusion List:";
constexpr const char* kKeyIncludeFragments = "Include Common Fragments:";
constexpr const char* kKeyIncludeNL = "Include Common Neutral Losses:";

void checkSlot(int32_t anIndex) {
  if (anIndex < 0 || anIndex >= kFragmentSlots)
    throw platform::makeError(platform::Failure::OutOfRange, "fragment slot " + std::to_string(anIndex));
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Numbers are read in the form the writer uses: never grouped, a comma or a point as the decimal
// separator, so that a file written in one locale keeps its values in the other.
constexpr platform::NumberForm kStored = platform::NumberForm::Stored;

// Each reading leaves its target alone when the text does not convert.
void readNumber(std::string_view text, const platform::NumberLocale& locale, double& target) {
  try {
    target = platform::localeNumber(text, locale, kStored);
  } catch (const platform::Error&) {
    // not a number in the locale: the value stays
  }
}

void readInt32(std::string_view text, const platform::NumberLocale& locale, int32_t& target) {
  try {
    target = platform::localeToInt32(text, locale, kStored);
  } catch (const platform::Error&) {
    // not a number, or beyond 32 bits: the value stays
  }
}

void readBoolean(std::string_view text, const platform::NumberLocale& locale, bool& target) {
  if (equalsNoCase(text, "True")) {
    target = true;
  } else if (equalsNoCase(text, "False")) {
    target = false;
  } else {
    double number = 0;
    bool converted = false;
    try {
      number = platform::localeNumber(text, locale, kStored);
      converted = true;
    } catch (const platform::Error&) {
      // neither a word nor a number: the switch stays
    }
    if (converted) target = number != 0;
  }
}

const char* trueFalse(bool value) { return value ? "True" : "False"; }

// A text value as the settings file can hold it. A TAB or a line end inside it would end its field
// or line early and the reader would take the rest as further settings (another parent mass, or
// the end of the file), so the value is refused before anything is written; the old file stays.
const std::string& fieldText(const std::string& value, const char* what) {
  if (value.find_first_of("\t\r\n") != std::string::npos)
    throw platform::Error(platform::number(platform::Failure::InvalidArgument),
                          std::string("The settings could not be saved: the ") + what +
                              " holds a TAB or a line break.");
  return value;
}

// The slot of a fragment key "Fragment Mass 1" to "Fragment Mass 5", or -1.
int fragmentSlotOf(std::string_view key) {
  if (key.size() != kKeyFragmentStem.size() + 1 || key.compare(0, kKeyFragmentStem.size(), kKeyFragmentStem) != 0)
    return -1;
  const char digit = key.back();
  if (digit < '1' || digit > '0' + kFragmentSlots) return -1;
  return digit - '1';
}

}  // namespace

std::string BaseFolderOf(const std::string& projectPath, const std::string& dataFolder) {
  // Only a whole "Projects" component counts ("MyProjects" is none), and inside the data folder
  // only one below it: a data folder that lies in some "Projects" folder keeps its files to
  // itself instead of sharing them with every data folder there.
  const auto isSeparator = [&](std::size_t at) { return projectPath[at] == '/' || projectPath[at] == '\\'; };
  const std::string_view word = kProjectsWord;
  std::size_t from = 0;
  if (!dataFolder.empty() && projectPath.starts_with(dataFolder)) from = dataFolder.size();
  for (auto at = projectPath.find(word, from); at != std::string::npos; at = projectPath.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || isSeparator(at - 1)) && (end == projectPath.size() || isSeparator(end))) return projectPath.substr(0, at);
  }
  throw platform::makeError(platform::Failure::InvalidArgument,
                            "the project path \"" + projectPath + "\" holds no \"Projects\" folder");
}

std::string BaseFolderOf(const std::string& projectPath) {
  std::string dataFolder;
  try {
    dataFolder = platform::velmoraHome();
  } catch (const platform::Error&) {
    // No data folder known: every "Projects" component counts.
  }
  std::string base = BaseFolderOf(projectPath, dataFolder);
  // The settings and the table are read and replaced there: a folder another user may change
  // could hand them files of that user's.
  platform::requirePrivateFolder(base.empty() ? "." : base);
  return base;
}

std::string BaseFolder() {
  std::string projectPath;
  {
    // The service is released as soon as the path is known.
    auto service = platform::com::queryFace<host::DataFolderService>(
        platform::com::createInstance(host::kDataFolderServiceProgId));
    projectPath = service->GetProjectPath("");
  }
  return BaseFolderOf(projectPath);
}

MProcPrefs::MProcPrefs() : m_settingsPath(BaseFolder() + kSettingsFileName), m_locale(platform::currentLocale()) {
  m_includeCommonFragments = true;
  m_includeCommonNL = true;
  GetSettings();
}

MProcPrefs::MProcPrefs(const std::string& baseFolder, const platform::NumberLocale& locale)
    : m_settingsPath(baseFolder + kSettingsFileName), m_locale(locale) {
  m_includeCommonFragments = true;
  m_includeCommonNL = true;
  GetSettings();
}

double MProcPrefs::FragmentMass(int32_t anIndex) const {
  checkSlot(anIndex);
  return m_fragmentMass[static_cast<std::size_t>(anIndex)];
}

void MProcPrefs::FragmentMass(int32_t anIndex, double aVal) {
  checkSlot(anIndex);
  m_fragmentMass[static_cast<std::size_t>(anIndex)] = aVal;
}

double MProcPrefs::FragmentCE(int32_t anIndex) const {
  checkSlot(anIndex);
  return m_fragmentCE[static_cast<std::size_t>(anIndex)];
}

void MProcPrefs::FragmentCE(int32_t anIndex, double aVal) {
  checkSlot(anIndex);
  m_fragmentCE[static_cast<std::size_t>(anIndex)] = aVal;
}

void MProcPrefs::GetSettings() {
  m_buildInclusionList = false;
  if (!MDialogUtils::FileExists(m_settingsPath)) return;

  TextFileReader reader;
  reader.SetFile(m_settingsPath);
  platform::Fields fields = reader.ReadNextLine();
  // The first line is taken whatever it holds; an empty key after it ends the file.
  for (;;) {
    const std::string_view key = fields.get(1);
    const std::size_t count = fields.count();
    if (key == kKeyUseOrvalis) {
      try {
        m_useOrvalisSettings = platform::localeToInt16(fields.get(2), m_locale, kStored) == 1;
      } catch (const platform::Error&) {
        // no 16-bit whole number: the switch stays
      }
    } else if (key == kKeyParentMass) {
      readNumber(fields.get(2), m_locale, m_parentMass);
    } else if (const int slot = fragmentSlotOf(key); slot >= 0) {
      const auto s = static_cast<std::size_t>(slot);
      if (!fields.get(2).empty()) readNumber(fields.get(2), m_locale, m_fragmentMass[s]);
      if (!fields.get(3).empty()) readNumber(fields.get(3), m_locale, m_fragmentCE[s]);
    } else if (key == kKeyStarterMethod) {
      if (count >= 2) m_starterMethod = fields.get(2);
    } else if (key == kKeyNewMethod) {
      if (count >= 2) m_newMethod = fields.get(2);
    } else if (key == kKeyDwellTime) {
      readNumber(fields.get(2), m_locale, m_dwellTime);
    } else if (key == kKeyMaxMRM) {
      readInt32(fields.get(2), m_locale, m_maxMRM);
    } else if (key == kKeyBuildInclusionList) {
      readBoolean(fields.get(2), m_locale, m_buildInclusionList);
    } else if (key == kKeyIncludeFragments) {
      readBoolean(fields.get(2), m_locale, m_includeCommonFragments);
    } else if (key == kKeyIncludeNL) {
      readBoolean(fields.get(2), m_locale, m_includeCommonNL);
    }

    if (!reader.MoreLines()) return;
    fields = reader.ReadNextLine();
    if (fields.get(1).empty()) return;
  }
}

void MProcPrefs::SaveSettings() {
  const auto number = [this](double value) { return platform::formatGeneral(value, m_locale); };

  // The whole file is built first and then replaces the old one, so a failed save loses nothing;
  // it stays ANSI unless a name or path needs more.
  std::string content;
  const auto line = [&content](const std::string& label, const std::string& value) {
    content += MDialogUtils::TabbedLine({label, value});
  };
  line(kKeyUseOrvalis, m_useOrvalisSettings ? "1" : "0");
  line(kKeyParentMass, number(m_parentMass));
  for (std::size_t s = 0; s < m_fragmentMass.size(); ++s) {
    if (m_fragmentMass[s] == 0) continue;
    line(std::string(kKeyFragmentStem) + static_cast<char>('1' + s),
         number(m_fragmentMass[s]) + "\t" + number(m_fragmentCE[s]));
  }
  line(kKeyStarterMethod, fieldText(m_starterMethod, "starter method"));
  line(kKeyNewMethod, fieldText(m_newMethod, "new method name"));
  line(kKeyDwellTime, number(m_dwellTime));
  line(kKeyMaxMRM, platform::formatInteger(m_maxMRM));
  line(kKeyBuildInclusionList, trueFalse(m_buildInclusionList));
  line(kKeyIncludeFragments, trueFalse(m_includeCommonFragments));
  line(kKeyIncludeNL, trueFalse(m_includeCommonNL));

  try {
    platform::replaceFileAtomically(m_settingsPath, platform::encodeTextFile(content));
  } catch (const platform::Error& e) {
    throw e.withPrefix("The settings could not be saved: ");
  }
}

namespace {
std::shared_ptr<MProcPrefs>& currentPrefsSlot() {
  static std::shared_ptr<MProcPrefs> prefs;
  return prefs;
}
}  // namespace

std::shared_ptr<MProcPrefs> CurrentPrefs() { return currentPrefsSlot(); }

void SetCurrentPrefs(std::shared_ptr<MProcPrefs> prefs) { currentPrefsSlot() = std::move(prefs); }

}  // namespace orvalis
