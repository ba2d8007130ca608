#include "FirstStart.h"

#include <iostream>

#include "BundledPlugin.h"
#include "common/MDialogUtils.h"
#include "host/sim/DataFolders.h"
#include "host/sim/StarterMethod.h"
#include "platform/Error.h"
#include "platform/FileIO.h"
#include "platform/VelmoraHome.h"
#include "settings/MProcPrefs.h"
#include "transformations/TRansFrm.h"

namespace velmora {

namespace {

// The example run: an MRM starter of three periods, one fragment, the new methods beside it.
constexpr int kExampleMrmPeriods = 3;
constexpr double kExampleParentMass = 445.25;
constexpr double kExampleFragmentMass = 263.1;
constexpr double kExampleFragmentCe = 35;
constexpr int kExampleMaxMrm = 100;
constexpr double kExampleDwellTime = 20;
constexpr const char* kExampleNewMethod = "Example New";

// Rows of the example table that start in use: oxidation and glucuronidation.
constexpr const char* kExampleUsedNames[] = {"oxidation", "glucuronidation"};

void createIfMissing(const std::string& path, const host::sim::StarterOptions& options) {
  if (!MDialogUtils::FileExists(path)) host::sim::createStarterMethod(path, options);
}

// The example transformation table: both preset lists, made and saved as the editor does, so
// that the first run of the example already yields metabolite transitions.
void createExampleTransformations(const std::string& path) {
  if (MDialogUtils::FileExists(path)) return;
  orvalis::TRansFrm form;
  form.LoadFile(path);
  form.mnuPhaseOne_Click();
  form.mnuPhaseTwo_Click();
  const auto& grid = form.grid();
  for (int row = 1; row < grid.rows(); ++row) {
    const std::string& name = grid.text(row, static_cast<int>(orvalis::Column::Name));
    for (const char* used : kExampleUsedNames)
      if (name == used) form.MouseDown(1, row, static_cast<int>(orvalis::Column::Use));
  }
  form.SaveToFile();
}

}  // namespace

void seedDataFolder() {
  host::sim::DataFolders folders;
  const std::string methods = folders.GetMethodBrowsePath("");
  const std::string mrm = methods + kExampleMrmMethod;

  host::sim::StarterOptions mrmOptions;
  mrmOptions.scan = host::sim::StarterScan::Mrm;
  mrmOptions.periods = kExampleMrmPeriods;
  createIfMissing(mrm, mrmOptions);
  host::sim::StarterOptions idaOptions;
  idaOptions.scan = host::sim::StarterScan::Ida;
  createIfMissing(methods + kExampleIdaMethod, idaOptions);

  // The settings file lies where the script looks for it: the project path cut before "Projects".
  const std::string base = orvalis::BaseFolderOf(folders.GetProjectPath(""));
  createExampleTransformations(base + orvalis::kTransformationsFileName);
  if (MDialogUtils::FileExists(base + orvalis::kSettingsFileName)) return;
  orvalis::MProcPrefs prefs(base);
  prefs.ParentMass(kExampleParentMass);
  prefs.FragmentMass(0, kExampleFragmentMass);
  prefs.FragmentCE(0, kExampleFragmentCe);
  prefs.StarterMethod(mrm);
  prefs.NewMethod(kExampleNewMethod);
  prefs.MaxMRM(kExampleMaxMrm);
  prefs.DwellTime(kExampleDwellTime);
  prefs.BuildInclusionList(false);
  prefs.BUseOrvalisSettings(false);
  prefs.SaveSettings();
}

void markFirstStartDone() {
  platform::replaceFileAtomically(platform::velmoraHome() + kFirstStartMarker,
                                  "The example methods and settings were put here on the first start.\n");
}

void seedDataFolderOnFirstStart() {
  if (MDialogUtils::FileExists(platform::velmoraHome() + kFirstStartMarker)) return;
  try {
    seedDataFolder();
    registerInstalledPluginWhenNoneIs();
    markFirstStartDone();
  } catch (const platform::Error& e) {
    std::cerr << "velmora: the data folder could not be set up with the examples: " << e.description() << '\n';
  }
}

void registerInstalledPluginOnFirstStart() {
  try {
    if (MDialogUtils::FileExists(platform::velmoraHome() + kFirstStartMarker)) return;
    registerInstalledPluginWhenNoneIs();
  } catch (const platform::Error&) {
  }
}

}  // namespace velmora
