#pragma once
// The processing preferences of one run, kept from run to run in "OrvalisMRM Settings.txt".

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/LocaleNumbers.h"

namespace orvalis {

/// Name of the settings file in the base folder.
inline constexpr const char* kSettingsFileName = "OrvalisMRM Settings.txt";
/// Name of the plug-in's own transformations file in the base folder.
inline constexpr const char* kTransformationsFileName = "OrvalisMRM Transformations.txt";
/// Number of fragment slots.
inline constexpr int kFragmentSlots = 5;

/// The base folder of the plug-in's files: the project path of the host's data-folder service
/// cut before its first "Projects" folder (case-sensitive, a whole name of the path) below the
/// data folder (velmoraHome); checked to be the user's own (requirePrivateFolder). @throw Error
/// (invalid argument) when the path holds no "Projects" folder, 70 for a folder others may
/// change; host failures as they come.
std::string BaseFolder();
/// The same cut and check applied to a given project path. @throw Error (as BaseFolder)
std::string BaseFolderOf(const std::string& projectPath);
/// The cut alone, below `dataFolder` when the project path lies in it (with its trailing "/"; empty:
/// anywhere). @throw Error (invalid argument)
std::string BaseFolderOf(const std::string& projectPath, const std::string& dataFolder);

class MProcPrefs {
 public:
  /// Computes the settings path from the host's project path and loads the file.
  /// @throw Error (no "Projects" in the project path; SetFile failures, e.g. 44 for an empty file)
  MProcPrefs();
  /// Same, with an explicit base folder (for tests and tools); the locale used for numbers.
  explicit MProcPrefs(const std::string& baseFolder, const platform::NumberLocale& locale = platform::currentLocale());

  void GetSettings();
  /// Replaces the settings file with the current values. @throw Error; the old file then stays.
  /// @throw Error 5 (invalid argument) when the starter path or the new method name holds a
  /// TAB, CR or LF, which would break the file's fields and lines; nothing is written then.
  void SaveSettings();

  bool BUseOrvalisSettings() const { return m_useOrvalisSettings; }
  void BUseOrvalisSettings(bool aValue) { m_useOrvalisSettings = aValue; }
  double ParentMass() const { return m_parentMass; }
  void ParentMass(double aVal) { m_parentMass = aVal; }
  /// @throw Error (out of range) for an index outside 0 to 4.
  double FragmentMass(int32_t anIndex) const;
  void FragmentMass(int32_t anIndex, double aVal);
  double FragmentCE(int32_t anIndex) const;
  void FragmentCE(int32_t anIndex, double aVal);
  const std::string& StarterMethod() const { return m_starterMethod; }
  void StarterMethod(const std::string& aStr) { m_starterMethod = aStr; }
  const std::string& NewMethod() const { return m_newMethod; }
  void NewMethod(const std::string& aStr) { m_newMethod = aStr; }
  double DwellTime() const { return m_dwellTime; }
  void DwellTime(double aVal) { m_dwellTime = aVal; }
  int32_t MaxMRM() const { return m_maxMRM; }
  void MaxMRM(int32_t aVal) { m_maxMRM = aVal; }
  bool BuildInclusionList() const { return m_buildInclusionList; }
  void BuildInclusionList(bool d_BuildInclusionList) { m_buildInclusionList = d_BuildInclusionList; }
  bool IncludeCommonFragments() const { return m_includeCommonFragments; }
  void IncludeCommonFragments(bool value) { m_includeCommonFragments = value; }
  bool IncludeCommonNL() const { return m_includeCommonNL; }
  void IncludeCommonNL(bool value) { m_includeCommonNL = value; }

  /// Full path of the settings file.
  const std::string& SettingsPath() const { return m_settingsPath; }

 private:
  bool m_useOrvalisSettings = false;
  double m_parentMass = 0;
  std::array<double, kFragmentSlots> m_fragmentMass{};
  std::array<double, kFragmentSlots> m_fragmentCE{};
  std::string m_starterMethod;
  std::string m_newMethod;
  double m_dwellTime = 0;
  int32_t m_maxMRM = 0;
  bool m_buildInclusionList = false;
  bool m_includeCommonFragments = true;
  bool m_includeCommonNL = true;
  std::string m_settingsPath;
  platform::NumberLocale m_locale;
};

/// The one process-wide preferences reference: set by the dialog's load, read by the generation.
std::shared_ptr<MProcPrefs> CurrentPrefs();
void SetCurrentPrefs(std::shared_ptr<MProcPrefs> prefs);

}  // namespace orvalis
