// orvalis-mrm generate / transitions: the "Make Methods" run without the dialog. The saved
// preferences fill the dialog's fields as the dialog would show them, the options replace some,
// and the same checks run in the same order with the same messages.

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChemistryOptions.h"
#include "Commands.h"
#include "ConsoleProgress.h"
#include "RunChecks.h"
#include "RunNotes.h"
#include "RunOptions.h"
#include "SpectrumFragments.h"
#include "StructureInput.h"
#include "TransitionsOutput.h"
#include "apps/CheckedOutput.h"
#include "apps/ProtectedFiles.h"
#include "common/MDialogUtils.h"
#include "export/TransitionTable.h"
#include "generation/LaunchCheck.h"
#include "generation/MVelmoraProcessing.h"
#include "host/HostApplication.h"
#include "host/HostExperiment.h"
#include "host/HostPeriod.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/LocaleNumbers.h"
#include "platform/PathLook.h"
#include "platform/RegistryApi.h"
#include "settings/CRegistry.h"
#include "settings/MProcPrefs.h"

namespace orvalis_mrm {
namespace {

// The mode the dialog takes when a starter is chosen: MRM when its first experiment is MRM.
// A starter that cannot be read leaves the mode alone; the checks report it.
std::optional<bool> starterIsMrm(const std::string& path, const std::shared_ptr<orvalis::MProcPrefs>& prefs) {
  try {
    orvalis::MVelmoraProcessing probe(prefs);
    platform::com::ObjectPtr object;
    try {
      object = platform::com::getRunning(host::kHostApplicationProgId);
    } catch (const platform::Error&) {
      object = platform::com::createInstance(host::kHostApplicationProgId);
    }
    auto app = platform::com::queryFace<host::HostApplication>(object);
    auto method = app->MethodService()->OpenMethod(path);
    auto ms = probe.ExtractMSMethod(*method);
    return ms->GetPeriod(0)->GetExperiment(0)->GetScanType() == host::kScanTypeMrm;
  } catch (const platform::Error&) {
    return std::nullopt;
  }
}

struct PreparedRun {
  std::shared_ptr<orvalis::MProcPrefs> prefs;
  std::unique_ptr<orvalis::MVelmoraProcessing> run;
  apps::ProtectedFiles kept;  // the run's own files, which nothing it writes may replace
  std::unique_ptr<platform::FileLock> turn;  // the methods' folder, from the settings' save to the run's end
};

// The file the registry names for Orvalis. The plug-in's message for a key that cannot be opened
// (or made) names no reason: the store's (a full disk, a read-only file system) follows on a line
// of its own.
std::string orvalisTransformationsPath() {
  try {
    return orvalis::OrvalisTransformationsPath();
  } catch (const platform::Error& e) {
    const std::string reason = platform::registry::lastStoreFailure();
    if (reason.empty()) throw;
    throw platform::Error(e.number(), e.description() + "\n" + reason);
  }
}

// `output`: the list's file, if the run writes one; it is checked with the run's own files,
// before any warning or note, so that a refusal stands alone.
PreparedRun prepare(const RunOptions& o, bool saveSettings, const TransitionsOutput* output = nullptr) {
  // The structure first: an unreadable one stops the run before anything is checked or saved.
  orvalis::OffsetJudge judge;
  if (o.structure.given()) judge = structureJudge(o.structure, o.allShifted);

  const auto& locale = platform::currentLocale();
  auto prefs = std::make_shared<orvalis::MProcPrefs>();
  orvalis::SetCurrentPrefs(prefs);

  // The dialog's fields as it would show them after loading.
  orvalis::LaunchInput in;
  const std::string orvalisFile = orvalisTransformationsPath();
  const bool orvalisAvailable = MDialogUtils::FileExists(orvalisFile);
  in.useOrvalis = orvalisAvailable && prefs->BUseOrvalisSettings();
  in.parentMass = shown(prefs->ParentMass());
  for (int n = 0; n < orvalis::kFragmentSlots; ++n) {
    const auto slot = static_cast<std::size_t>(n);
    if (prefs->FragmentMass(n) > 0) {
      in.fragmentMass[slot] = shown(prefs->FragmentMass(n));
      in.fragmentCE[slot] = shown(prefs->FragmentCE(n));
    }
  }
  in.starterMethod = prefs->StarterMethod();
  in.newMethod = prefs->NewMethod();
  in.maxMRM = platform::formatInteger(prefs->MaxMRM());
  in.dwellTime = shown(prefs->DwellTime());
  in.mrmMode = !prefs->BuildInclusionList();
  in.includeFragments = prefs->IncludeCommonFragments();
  in.includeNL = prefs->IncludeCommonNL();

  // The options, as the user would type them into the fields.
  if (o.orvalis) {
    if (!orvalisAvailable)
      throw platform::Error(orvalis::kLaunchCheckFailed,
                            "Use Orvalis Current Settings is not available: the registry names no existing Orvalis "
                            "transformations file (\"" + std::string(orvalis::kTransformationOptionsValue) + "\").");
    in.useOrvalis = true;
  }
  if (o.internal) in.useOrvalis = false;
  if (o.parent) in.parentMass = *o.parent;
  if (!o.fragments.empty()) {
    for (std::size_t slot = 0; slot < in.fragmentMass.size(); ++slot) {
      in.fragmentMass[slot].clear();
      in.fragmentCE[slot].clear();
      if (slot >= o.fragments.size()) continue;
      const std::string& f = o.fragments[slot];
      const auto colon = f.find(':');
      in.fragmentMass[slot] = f.substr(0, colon);
      if (colon != std::string::npos) in.fragmentCE[slot] = f.substr(colon + 1);
    }
  }
  if (o.starter) {
    in.starterMethod = *o.starter;
    if (!o.mrm && !o.ida)
      if (auto mrm = starterIsMrm(*o.starter, prefs)) in.mrmMode = *mrm;
  }
  if (o.mrm) in.mrmMode = true;
  if (o.ida) in.mrmMode = false;
  if (o.name) in.newMethod = withoutMethodExtension(*o.name);
  if (o.dwell) in.dwellTime = *o.dwell;
  if (o.max) in.maxMRM = *o.max;
  if (o.commonFragments) in.includeFragments = *o.commonFragments == "on";
  if (o.commonNL) in.includeNL = *o.commonNL == "on";

  if (!o.dwell) checkSavedDwellTime(in, *prefs, locale);

  auto chemistry = o.chemistry;
  if (o.structure.given() && !chemistry.parentFormula) {
    chemistry.structureOption = o.structure.name();
    const auto formula = parentFormulaFor(o.structure);
    if (!formula.formula.empty()) chemistry.structureFormula = formula.formula;
    noteStructureFormula(formula);
  }
  auto options = resolveChemistryOptions(chemistry, o.parent.has_value(), in, locale);
  options.offsetJudge = std::move(judge);
  // The structure chooses each metabolite's products; --all-shifted keeps both of every fragment.
  if (o.structure.given() && !o.allShifted) options.productJudge = productJudge(o.structure, options.productCharge);
  // A row that cannot give one of its transitions loses that transition, not the run.
  options.leaveOutImpossible = true;
  checkParentFromFormula(o, chemistry, in, locale);

  // The mode buttons keep BuildInclusionList equal to the selected mode.
  prefs->BuildInclusionList(!in.mrmMode);
  std::unique_ptr<orvalis::MVelmoraProcessing> run;
  try {
    run = orvalis::CheckAndPrepareRun(in, prefs, locale, false, options);
  } catch (const platform::Error& e) {
    throw withReason(e, in, *prefs, o.parent.has_value(), locale);
  }
  // The command line's own checks come after the dialog's, before the settings are saved.
  // A table that could not be read has no plan: the run reads it again and reports why.
  const bool planned = run->HasPlan();
  if (planned && options.parentFormula) checkCounts(run->Planned());
  if (planned && in.mrmMode) checkMasses(run->Planned());
  // The host would write the methods before the first name too long for the folder, then fail.
  // One look at each planned method, the launch's, serves the checks of its place and of the
  // files the run keeps.
  const auto paths = planned ? run->PlannedMethodPaths() : std::vector<std::string>();
  const auto looks = planned ? run->PlannedMethodLooks() : std::vector<platform::PathLook>();
  orvalis::CheckMethodNamesFit(prefs->NewMethod(), paths);
  checkMethodPlaces(paths, looks);
  auto kept = protectedFilesOf(o, *prefs, orvalisFile);
  checkMethodsKeep(paths, looks, kept);
  if (output) checkTransitionsOutput(*output, kept);
  warnFragmentsAboveParent(in, options, locale);
  if (planned) noteCoincidentRows(run->Planned().offsets);
  if (planned) noteImpossibleTransitions(run->Planned());
  // The settings are saved in the run's turn, which the run shares: they name the run whose
  // methods are written last, never another's.
  std::unique_ptr<platform::FileLock> turn;
  if (saveSettings) turn = platform::FileLock::turnOn(MDialogUtils::GetPathDirectory(prefs->StarterMethod()));
  if (saveSettings) prefs->SaveSettings();
  return {prefs, std::move(run), std::move(kept), std::move(turn)};
}

std::string countText(const orvalis::MProcPrefs& prefs, int32_t count) {
  const char* what = prefs.BuildInclusionList() ? " inclusion entr" : " transition";
  const char* plural = prefs.BuildInclusionList() ? (count == 1 ? "y" : "ies") : (count == 1 ? "" : "s");
  return std::to_string(count) + what + plural;
}

// The run itself, TrialRun or GetAndProcess, with the reason the command line adds to its failures.
template <class Run>
void runExplained(const orvalis::MVelmoraProcessing& run, const orvalis::MProcPrefs& prefs, Run&& go) {
  try {
    go();
  } catch (const platform::Error& e) {
    throw withPredictedCe(e, run, prefs);
  }
}

void generate(RunOptions& o) {
  takeSpectrumFragments(o.spectra, o.fragments, o.parent, o.chemistry.parentFormula.has_value());
  checkGivenValues(o);
  auto [prefs, run, kept, turn] = prepare(o, !o.dryRun);
  if (o.dryRun) {
    // The whole run without saving: the host's limits refuse here what the run would refuse.
    runExplained(*run, *prefs, [&r = *run] { r.TrialRun(); });
    const auto& paths = run->WrittenMethods();
    const auto& counts = run->WrittenCounts();
    for (std::size_t i = 0; i < paths.size(); ++i)
      std::cout << "would write " << paths[i] << " (" << countText(*prefs, counts.at(i)) << ")\n";
    orvalis::WriteTransitionsTsv(run->Planned(), run->Plan(), *prefs, std::cout);
    return;
  }
  // Each method is named as it is saved, so a run that fails part way has named the ones it kept.
  apps::outputOnlyReports() = true;
  ConsoleProgress progress([&prefs = *prefs](int32_t count) { return countText(prefs, count); });
  run->SetProgress(&progress);
  runExplained(*run, *prefs, [&r = *run] { r.GetAndProcess(); });
  noteLeftovers(*run, *prefs);
}

void transitions(RunOptions& o) {
  takeSpectrumFragments(o.spectra, o.fragments, o.parent, o.chemistry.parentFormula.has_value());
  checkGivenValues(o);
  if (o.output.file && o.output.file->empty())
    throw CLI::ValidationError("--output", "a file to write, or - for standard output, not \"\"");
  auto [prefs, run, kept, turn] = prepare(o, false, &o.output);
  // Only a list the run would write is exported: every check of the run, nothing saved.
  runExplained(*run, *prefs, [&r = *run] { r.TrialRun(); });
  writeTransitions(*run, *prefs, o.output);
}

}  // namespace

void addGenerateCommand(CLI::App& app) {
  auto genOptions = std::make_shared<RunOptions>();
  auto* gen = app.add_subcommand("generate",
                                 "check the saved preferences (with the options given) as \"Make Methods\" does, save "
                                 "them and write the new methods beside the starter");
  addRunOptions(gen, *genOptions);
  gen->add_flag("--dry-run", genOptions->dryRun, "run the checks and print what would be written; write nothing");
  gen->callback([genOptions] { generate(*genOptions); });
}

void addTransitionsCommand(CLI::App& app) {
  auto listOptions = std::make_shared<RunOptions>();
  auto* list = app.add_subcommand("transitions",
                                  "print the transition list a run would write, or write it to a file (the same checks; the "
                                  "settings are not saved)");
  addRunOptions(list, *listOptions);
  addTransitionsOutputOptions(list, listOptions->output);
  list->callback([listOptions] { transitions(*listOptions); });
}

}  // namespace orvalis_mrm
