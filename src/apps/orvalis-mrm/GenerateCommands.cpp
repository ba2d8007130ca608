// orvalis-mrm generate / transitions: the "Make Methods" run without the dialog. The saved
// preferences fill the dialog's fields as the dialog would show them, the options replace some,
// and the same checks run in the same order with the same messages.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ChemistryOptions.h"
#include "Commands.h"
#include "ConsoleProgress.h"
#include "OptionValues.h"
#include "SpectrumFragments.h"
#include "StructureInput.h"
#include "TransitionsOutput.h"
#include "WholeCount.h"
#include "apps/CheckedOutput.h"
#include "apps/ProtectedFiles.h"
#include "apps/RunCommandLine.h"
#include "apps/StandardStream.h"
#include "common/MDialogUtils.h"
#include "export/TransitionList.h"
#include "export/TransitionTable.h"
#include "generation/LaunchCheck.h"
#include "generation/MVelmoraProcessing.h"
#include "host/HostApplication.h"
#include "host/HostExperiment.h"
#include "host/HostPeriod.h"
#include "host/sim/MethodFile.h"
#include "host/sim/MethodObjects.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/LocaleNumbers.h"
#include "platform/RegistryApi.h"
#include "settings/CRegistry.h"
#include "settings/MProcPrefs.h"
#include "settings/TextFileReader.h"
#include "transformations/TRansFrm.h"

namespace orvalis_mrm {
namespace {

/// The longest MRM dwell time a run takes, in ms. The host takes any from 0 up; a dwell of 10 s
/// already makes one transition's cycle longer than a chromatographic peak is wide, so a longer
/// one is a slip of the keyboard (1e4 for 1e1), never a method.
constexpr double kMaxDwellMs = 10000;

/// How many of the methods an earlier run left beside a run's own are named one by one.
constexpr std::size_t kNamedLeftovers = 3;

/// The options both commands share: each replaces one field of the dialog.
struct RunOptions {
  std::optional<std::string> parent, starter, name, dwell, max, commonFragments, commonNL;
  std::vector<std::string> fragments;
  SpectrumOptions spectra;  // measured spectra giving the fragments
  bool mrm = false, ida = false, orvalis = false, internal = false;
  bool dryRun = false;
  TransitionsOutput output;
  ChemistryOptions chemistry;
  StructureOptions structure;  // the drug: each offset judged by its sites
  bool allShifted = false;     // keep the shifted products the structure finds implausible
};

std::string shown(double v) { return platform::formatGeneral(v, platform::currentLocale()); }

void addRunOptions(CLI::App* cmd, RunOptions& o) {
  cmd->add_option("--parent", o.parent, "parent m/z (in your locale's number format), above 0 and at most " + shown(kMaxMz))->type_name("MZ");
  cmd->add_option("--fragment", o.fragments, "fragment as MZ:CE, MZ above 0 and at most " + shown(kMaxMz) + " (MZ alone with --ce-predict); given once or more, replaces all five slots in order")
      ->type_name("MZ:CE");
  addSpectrumOptions(cmd, o.spectra);
  cmd->add_option("--starter", o.starter, "starter method file (.dam); without --mrm/--ida its first experiment sets the mode")
      ->type_name("FILE")
      ->check(apps::notStandardStream("standard input", "the starter method, beside which the new methods go"));
  cmd->add_option("--name", o.name, "name of the new method(s), without folder; a trailing .dam is left off")
      ->type_name("NAME");
  cmd->add_option("--dwell", o.dwell, "MRM dwell time in ms, above 0 and at most " + std::to_string(static_cast<int>(kMaxDwellMs)))->type_name("MS");
  cmd->add_option("--max", o.max, "maximum MRM transitions per method (1 to 300)")->type_name("N");
  auto* mrm = cmd->add_flag("--mrm", o.mrm, "build MRM methods");
  auto* ida = cmd->add_flag("--ida", o.ida, "build one IDA method (parent and metabolites in the inclusion list)");
  mrm->excludes(ida);
  auto* orv = cmd->add_flag("--orvalis", o.orvalis, "use Orvalis' current transformation settings");
  auto* internal = cmd->add_flag("--internal", o.internal, "use the internal transformation table");
  orv->excludes(internal);
  cmd->add_option("--common-fragments", o.commonFragments, "include common fragments")
      ->type_name("on|off")
      ->check(CLI::IsMember({"on", "off"}));
  cmd->add_option("--common-nl", o.commonNL, "include common neutral losses")
      ->type_name("on|off")
      ->check(CLI::IsMember({"on", "off"}));
  addChemistryOptions(cmd, o.chemistry);
  addStructureOptions(cmd, o.structure);
  cmd->add_flag("--all-shifted", o.allShifted,
                "with a structure: keep the common neutral loss (shifted product) also for conjugates at a carboxylic acid");
}

/// What the methods' files end with; the dialog adds it to the name.
constexpr std::string_view kMethodExtension = ".dam";

// A name given with the extension means the name without it: "s.dam" is s.dam, not s.dam.dam.
std::string withoutMethodExtension(std::string name) {
  const std::size_t n = kMethodExtension.size();
  if (name.size() >= n && std::equal(kMethodExtension.begin(), kMethodExtension.end(), name.end() - n,
                                     [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
    name.resize(name.size() - n);
  return name;
}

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

// What is wrong with the starter, said after the dialog's message, which names nothing.
std::string starterProblem(const std::string& path) {
  if (path.empty()) return "no starter method is set (--starter FILE names one)";
  // The settings file separates its fields by TABs and its lines by line ends: no path holds one.
  if (path.find_first_of("\t\r\n") != std::string::npos)
    return path + ": the path holds a TAB or a line break, which no starter path may hold (rename the file or its folder)";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return path + ": no such file";
    if (errno == ENOTDIR) return path + ": a part of the path is not a folder";
    if (errno == EACCES) return path + ": permission denied";
    return path + ": " + std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return path + ": a folder, not a file";
  if (!S_ISREG(st.st_mode)) return path + ": not a regular file";
  return path + ": cannot be read";
}

std::string parentProblem(const std::string& text, const platform::NumberLocale& locale) {
  if (text.empty()) return "no parent m/z is set (--parent MZ gives one)";
  // As the field reads it: the locale's decimal separator, no thousands separators.
  if (!platform::isNumber(text, locale, platform::NumberForm::Typed))
    return "\"" + text + "\": not a number (decimal separator \"" + std::string(1, locale.decimal) +
           "\", no thousands separators)";
  return "\"" + text + "\": not above zero";
}

/// The keys of the settings file whose numbers a run may find unreadable.
constexpr const char* kDwellTimeKey = "Dwell Time:";
constexpr const char* kParentMassKey = "Parent Mass:";

// A settings file saved in a locale with another decimal separator ("20,5" read where the point
// is the separator) holds numbers the run cannot read: the preferences then keep their defaults
// (0), and a message about 0 would mislead. The text the file holds under `key`, when it is
// there and no number here.
std::optional<std::string> unreadSavedNumber(const orvalis::MProcPrefs& prefs, const char* key,
                                             const platform::NumberLocale& locale) {
  try {
    if (!MDialogUtils::FileExists(prefs.SettingsPath())) return std::nullopt;
    orvalis::TextFileReader reader;
    reader.SetFile(prefs.SettingsPath());
    while (reader.MoreLines()) {
      const auto fields = reader.ReadNextLine();
      if (fields.get(1) != key) continue;
      const std::string_view text = fields.get(2);
      if (text.empty() || platform::isNumber(text, locale, platform::NumberForm::Stored)) return std::nullopt;
      return std::string(text);
    }
  } catch (const platform::Error&) {
    // a file that cannot be read now was read by the preferences, or left them at their defaults
  }
  return std::nullopt;
}

// The second line for a saved number the run cannot read: the file, the key, its text, the ways out.
std::string unreadSavedNumberReason(const orvalis::MProcPrefs& prefs, const char* key, const std::string& text,
                                    const char* option) {
  return prefs.SettingsPath() + " holds \"" + key + "\" " + shownValue(text) +
         ", which is no number (a comma or a point before the decimals, no thousands separators): give " + option +
         ", which the run saves";
}

/// The dialog's message for an IDA run from a starter without IDA criteria.
constexpr const char* kNotIdaMessage = "Selected method is not an IDA experiment.";
/// The run's message for an MRM run from a starter whose first experiment is no MRM experiment.
constexpr const char* kNotMrmMessage = "The first experiment in the starter method must be an MRM experiment.";

// What the starter is and what to give instead, for a run of the other mode; empty when the
// starter cannot be read (the run says why).
std::string starterModeReason(const std::string& path, bool mrmRun) {
  std::shared_ptr<host::sim::AcqMethod> method;
  try {
    method = host::sim::loadMethodFile(path);
  } catch (const platform::Error&) {
    return {};
  }
  for (const auto& device : method->devices) {
    const auto ms = std::dynamic_pointer_cast<host::sim::MsMethod>(device);
    if (!ms || ms->periods.empty() || ms->periods.front()->experiments.empty()) continue;
    const auto& period = ms->periods.front();
    auto* ida = dynamic_cast<host::sim::IdaPeriod*>(period.get());
    const bool isIda = ida && ida->HasIdaCriteria() != 0;
    const int16_t scan = period->experiments.front()->scanType;
    const char* name = host::sim::scanTypeName(scan);
    const std::string kind = (name ? std::string(name) : "scan type " + std::to_string(scan)) +
                             (isIda ? " (an IDA period)" : ", with no IDA criteria");
    const std::string wanted = mrmRun ? "an MRM starter (velmora method new FILE --scan mrm)"
                                      : "an IDA starter (velmora method new FILE --scan ida)";
    std::string other;
    if (mrmRun && isIda) other = ", or --ida to build an IDA method from this one";
    if (!mrmRun && scan == host::kScanTypeMrm) other = ", or --mrm to build MRM methods from this one";
    return path + ": its first experiment's scan type is " + kind + ": give " + wanted + " with --starter" + other;
  }
  return {};
}

// The command line adds a second line to the messages that do not say what was wrong.
platform::Error withReason(const platform::Error& e, const orvalis::LaunchInput& in, const orvalis::MProcPrefs& prefs,
                           bool parentGiven, const platform::NumberLocale& locale) {
  if (e.description() == kNotIdaMessage)
    if (const auto reason = starterModeReason(in.starterMethod, false); !reason.empty())
      return platform::Error(e.number(), e.description() + "\n" + reason);
  if (e.description() == "Please specify valid starter method.")
    return platform::Error(e.number(), e.description() + "\n" + starterProblem(in.starterMethod));
  if (e.description() == "Please specify parent mass value." && !parentGiven)
    if (const auto text = unreadSavedNumber(prefs, kParentMassKey, locale))
      return platform::Error(e.number(), e.description() + "\n" +
                                             unreadSavedNumberReason(prefs, kParentMassKey, *text, "--parent MZ"));
  if (e.description() == "Please specify parent mass value.")
    return platform::Error(e.number(), e.description() + "\n" + parentProblem(in.parentMass, locale));
  return e;
}

struct PreparedRun {
  std::shared_ptr<orvalis::MProcPrefs> prefs;
  std::unique_ptr<orvalis::MVelmoraProcessing> run;
  apps::ProtectedFiles kept;  // the run's own files, which nothing it writes may replace
  std::unique_ptr<platform::FileLock> turn;  // the methods' folder, from the settings' save to the run's end
};

// A metabolite's formula is its count times its row's formula: a count that is no whole
// number would be rounded to another one, which the row's mass offset may not be.
void checkCounts(const orvalis::PlannedTransitions& planned) {
  const auto& rows = planned.offsets.rows;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (wholeCount(rows[k].count)) continue;
    throw platform::Error(orvalis::kLaunchCheckFailed, planned.moleculeName(static_cast<int32_t>(k)) + ": its count \"" +
                                                           rows[k].count + "\" is not " + kWholeCountRule + ".");
  }
}

// In an MRM run a loss larger than a fragment (or than the parent) gives a negative m/z, which the
// host refuses only while it writes the methods, naming neither the row nor the fragment. (An IDA
// method leaves out the inclusion entries it refuses.)
void checkMasses(const orvalis::PlannedTransitions& planned) {
  const auto& transitions = planned.transitions;
  const auto& origins = planned.origins;
  for (std::size_t i = 0; i < transitions.size() && i < origins.size(); ++i) {
    const auto& t = transitions[i];
    if (t.Q1 >= 0 && t.Q3 >= 0) continue;
    const auto& origin = origins[i];
    const std::string fragment =
        origin.fragmentSlot >= 0 ? " with fragment " + std::to_string(origin.fragmentSlot + 1) : std::string();
    throw platform::Error(orvalis::kLaunchCheckFailed,
                          planned.moleculeName(origin.offsetIndex) + fragment + " gives the transition " + shown(t.Q1) +
                              " -> " + shown(t.Q3) +
                              ", below m/z 0, which no method holds: take the row out of use or change the fragment.");
  }
}

// A folder (or FIFO, device) where a method of the run goes makes the run fail once earlier
// methods are in place, leaving methods of two runs; refused before anything is saved, so that
// --dry-run and transitions fail as the run would.
void checkMethodPlaces(const std::vector<std::string>& paths, const std::vector<platform::PathLook>& looks) {
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const auto& look = looks.at(k);
    if (!look.resolves || S_ISREG(look.landing.st_mode)) continue;
    const char* kind = S_ISDIR(look.landing.st_mode) ? "a folder" : "no regular file";
    throw platform::Error(orvalis::kLaunchCheckFailed,
                          "The new method " + std::to_string(k + 1) + " of " + std::to_string(paths.size()) + ", " +
                              paths[k] + ", would take the place of " + kind +
                              ": move it away or choose another new method name.");
  }
}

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

// The files a run reads or keeps: its starter, the data folder's files, a molfile, the Orvalis
// transformations file the registry names.
apps::ProtectedFiles protectedFilesOf(const RunOptions& o, const orvalis::MProcPrefs& prefs, const std::string& orvalisFile) {
  auto files = apps::dataFolderFiles();
  files.push_back({prefs.SettingsPath(), "the settings file"});
  files.push_back({prefs.StarterMethod(), "the starter method"});
  if (o.structure.molfile && !apps::isStandardStream(*o.structure.molfile))
    files.push_back({*o.structure.molfile, "the molfile"});
  files.push_back({orvalisFile, "the Orvalis transformations file"});
  return apps::ProtectedFiles(std::move(files));
}

// A method written through a link (or onto another name) of one of the run's own files would
// replace it; the starter's own check compares paths only.
void checkMethodsKeep(const std::vector<std::string>& paths, const std::vector<platform::PathLook>& looks,
                      const apps::ProtectedFiles& kept) {
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const auto& look = looks.at(k);
    const auto file = kept.find(paths[k], look.resolves ? &look.landing : nullptr);
    if (!file) continue;
    throw platform::Error(orvalis::kLaunchCheckFailed,
                          "The new method " + std::to_string(k + 1) + " of " + std::to_string(paths.size()) + ", " +
                              paths[k] + ", would replace " + file->what + ", " + file->path +
                              ": choose another new method name.");
  }
}

/// What a dwell time must be, for messages.
std::string dwellRule() { return "a dwell time is above 0 and at most " + shown(kMaxDwellMs) + " ms"; }

bool usableDwell(double dwell) { return std::isfinite(dwell) && dwell > 0 && dwell <= kMaxDwellMs; }

// The host refuses a negative dwell time only while it writes the methods, after the settings
// are saved, and takes 0 or any length; the dialog's check reads only that it is a number. A
// dwell time given is checked with the other values given (checkGivenValues).
void checkSavedDwellTime(const orvalis::LaunchInput& in, const orvalis::MProcPrefs& prefs,
                         const platform::NumberLocale& locale) {
  if (!in.mrmMode) return;  // an IDA run uses no dwell time
  if (const auto text = unreadSavedNumber(prefs, kDwellTimeKey, locale))
    throw platform::Error(orvalis::kLaunchCheckFailed,
                          "The saved dwell time cannot be used.\n" +
                              unreadSavedNumberReason(prefs, kDwellTimeKey, *text, "--dwell MS"));
  if (!platform::isNumber(in.dwellTime, locale, platform::NumberForm::Typed)) return;  // the dialog's message
  if (usableDwell(platform::localeNumber(in.dwellTime, locale, platform::NumberForm::Typed))) return;
  // In a fresh data folder the "saved" time is the dialog's empty default: nothing was saved.
  std::error_code ec;
  const std::string unsaved = std::filesystem::exists(prefs.SettingsPath(), ec) || ec
                                  ? std::string()
                                  : "\nNo settings are saved yet (" + prefs.SettingsPath() +
                                        " is not there): --dwell MS gives the run its dwell time.";
  throw platform::Error(orvalis::kLaunchCheckFailed, "The saved dwell time " + in.dwellTime + " ms cannot be used: " +
                                                         dwellRule() + " (--dwell MS gives one)." + unsaved);
}

// A parent m/z made from --parent-formula (or the structure's formula) lies within the limit a
// given one must keep.
void checkParentFromFormula(const RunOptions& o, const ChemistryOptions& chemistry, const orvalis::LaunchInput& in,
                            const platform::NumberLocale& locale) {
  const auto& formula = chemistry.parentFormula ? chemistry.parentFormula : chemistry.structureFormula;
  if (o.parent || !formula) return;
  if (!platform::isNumber(in.parentMass, locale, platform::NumberForm::Typed)) return;
  if (platform::localeNumber(in.parentMass, locale, platform::NumberForm::Typed) <= kMaxMz) return;
  const std::string option = chemistry.parentFormula ? "--parent-formula" : chemistry.structureOption;
  throw CLI::ValidationError(option, "the parent m/z " + in.parentMass + " of " + *formula + " lies above " +
                                         shown(kMaxMz) + ", the highest a parent m/z may be");
}

// What the structure's formula leaves out, or why it gives none, so that the parent's m/z is
// never taken from a counter-ion or quietly from the table's offsets.
void noteStructureFormula(const structure::ParentFormula& formula) {
  if (formula.formula.empty()) {
    apps::printMessage("orvalis-mrm", "note: the structure gives no parent formula (" + formula.reason +
                                          "): the m/z come from the parent m/z and the table's offsets, as without "
                                          "a structure (--parent-formula gives one)");
    return;
  }
  if (formula.leftOut.empty()) return;
  std::string others;
  for (const auto& f : formula.leftOut) others += (others.empty() ? "" : ", ") + f;
  apps::printMessage("orvalis-mrm", "note: the parent formula is " + formula.formula +
                                        ", the structure's largest part as a neutral molecule; left out: " + others);
}

// A fragment of the parent's charge is lighter than the parent, so lies below it: one above is
// most likely a fragment of another molecule or a typing slip. The run goes on; the user is told.
void warnFragmentsAboveParent(const orvalis::LaunchInput& in, const orvalis::GenerationOptions& options,
                              const platform::NumberLocale& locale) {
  if (!in.mrmMode) return;
  constexpr auto kTyped = platform::NumberForm::Typed;
  if (!platform::isNumber(in.parentMass, locale, kTyped)) return;
  // Ions are compared by their masses: m/z times the charge each carries.
  const int precursorCharge = std::abs(options.charge), productCharge = std::abs(options.productCharge);
  const double parent = platform::localeNumber(in.parentMass, locale, kTyped) * precursorCharge;
  for (std::size_t slot = 0; slot < in.fragmentMass.size(); ++slot) {
    const std::string& text = in.fragmentMass[slot];
    if (!platform::isNumber(text, locale, kTyped) ||
        !(platform::localeNumber(text, locale, kTyped) * productCharge > parent))
      continue;
    const std::string where =
        precursorCharge == productCharge
            ? " at the same charge"
            : ", whose ion of charge " + std::to_string(precursorCharge) + " is lighter than the fragment's of charge " +
                  std::to_string(productCharge);
    apps::printMessage("orvalis-mrm", "warning: fragment " + std::to_string(slot + 1) + " (m/z " + text +
                                          ") lies above the parent m/z " + in.parentMass + where +
                                          ", where no fragment of the parent can lie");
  }
}

// The list keeps the first of the used rows whose offsets are equal at one decimal (SO3 79.957
// and HPO3 79.966 give the same Q1s): the rows left out are named, so that a missing metabolite
// is not taken for a fault of the run.
void noteCoincidentRows(const orvalis::TransformationOffsets& offsets) {
  const auto& left = offsets.coincident;
  if (left.empty()) return;
  const auto& rows = offsets.rows;
  std::unordered_map<std::string, std::size_t> kept;
  for (std::size_t k = 0; k < rows.size(); ++k) kept.try_emplace(platform::formatFixed(rows[k].offset, 1), k);
  const auto rowText = [](int32_t row, const std::string& name, double offset) {
    return "row " + std::to_string(row) + (name.empty() ? std::string() : " \"" + name + "\"") + " (" +
           platform::formatFixed(offset, 3) + ")";
  };
  for (const auto& r : left) {
    const auto it = kept.find(platform::formatFixed(r.offset, 1));
    if (it == kept.end()) continue;
    const std::size_t k = it->second;
    apps::printMessage("orvalis-mrm", "note: " + rowText(r.row, r.name, r.offset) + " is left out: at one decimal its "
                                          "offset is that of " + rowText(rows[k].row, rows[k].name, rows[k].offset) +
                                          ", whose transitions the run keeps");
  }
}

// The transitions left out because they cannot exist, named once, one line a metabolite, so that
// a missing transition is not taken for a fault of the run.
void noteImpossibleTransitions(const orvalis::PlannedTransitions& planned) {
  std::vector<int32_t> order;
  std::unordered_map<int32_t, std::vector<const orvalis::ImpossibleTransition*>> byMolecule;
  for (const auto& t : planned.impossible) {
    auto& list = byMolecule[t.origin.offsetIndex];
    if (list.empty()) order.push_back(t.origin.offsetIndex);
    list.push_back(&t);
  }
  for (const int32_t k : order) {
    const auto& list = byMolecule[k];
    std::string text;
    for (const auto* t : list) {
      const auto source = t->origin.source;
      const std::string what = source == orvalis::TransitionSource::ConjugateLoss
                                   ? "its conjugate loss"
                                   : "fragment " + std::to_string(t->origin.fragmentSlot + 1) +
                                         (source == orvalis::TransitionSource::CommonNeutralLoss ? " shifted" : " unchanged");
      text += (text.empty() ? "" : "; ") + what + " " + shown(t->Q1) + " -> " + shown(t->Q3) + ", " + t->why;
    }
    const std::size_t n = list.size();
    apps::printMessage("orvalis-mrm", "note: " + planned.moleculeName(k) + " loses " + std::to_string(n) +
                                          (n == 1 ? " transition" : " transitions") + " that cannot exist: " + text);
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

// What the method's files may be named: a file of the starter's folder, a name that a listing
// shows as it is. Blanks at either end are refused rather than trimmed: they make names
// ("Run .dam", " Run 2.dam") that look like another's, and a script that gave one would look
// for the files under the name it gave.
void checkName(const std::string& given) {
  const std::string name = withoutMethodExtension(given);
  if (onlyBlanks(name))
    refuseValue("--name", "a method name holds more than blanks and the extension .dam", given);
  if (holdsControlCharacter(name))
    refuseValue("--name", "a method name holds no control character (TAB, line feed, ...)", given);
  if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
    refuseValue("--name", "a method name is a file name without folder (no \"/\" or \"\\\", not \".\" or \"..\")", given);
  // Quoted, as the blank may lie before the extension ("Run .dam").
  if (blankEnds(name))
    throw CLI::ValidationError("--name", "a method name has no blanks at either end, not " + quotedValue(given));
}

// Every number or name given is read as the run needs it before anything is read or saved: a
// value the dialog's checks would refuse with a message that names no option, or the host would
// take and make no method of, is a usage error naming the option and the text. A fragment slot
// with no m/z, or 0, would be an empty slot to the run, and the given fragment dropped without a
// word.
void checkGivenValues(const RunOptions& o) {
  const auto& locale = platform::currentLocale();
  if (o.chemistry.adduct && !o.chemistry.parentFormula && !o.structure.given())
    throw CLI::RequiresError("--adduct", "--parent-formula, --smiles or --molfile");
  const std::string mzRange = " is above 0 and at most " + shown(kMaxMz);
  if (o.parent) {
    const double parent = typedNumber("--parent", "a parent m/z", *o.parent, locale);
    if (!(parent > 0 && parent <= kMaxMz)) refuseValue("--parent", "a parent m/z" + mzRange, *o.parent);
  }
  if (o.fragments.size() > static_cast<std::size_t>(orvalis::kFragmentSlots))
    throw CLI::ValidationError("--fragment", "at most " + std::to_string(orvalis::kFragmentSlots) + " fragments");
  for (const auto& f : o.fragments) {
    const auto colon = f.find(':');
    const std::string mass = f.substr(0, colon);
    if (mass.empty()) refuseValue("--fragment", "a fragment needs its m/z (MZ:CE)", f);
    const double mz = typedNumber("--fragment", "a fragment's m/z", mass, locale, f);
    if (!(mz > 0 && mz <= kMaxMz)) refuseValue("--fragment", "a fragment's m/z" + mzRange, mass, f);
    if (colon == std::string::npos) continue;  // a CE predicted, or asked for by the checks
    const std::string ceText = f.substr(colon + 1);
    const double ce = typedNumber("--fragment", "a fragment's CE", ceText, locale, f);
    // The instrument's limits are the host's to tell; a CE no method's parameter can hold is not.
    if (!(std::fabs(ce) <= static_cast<double>(FLT_MAX)))
      refuseValue("--fragment", "a fragment's CE is a number of single precision (at most " +
                                    shown(static_cast<double>(FLT_MAX)) + " in size)",
                  ceText, f);
  }
  if (o.name) checkName(*o.name);
  if (o.dwell) {
    const double dwell = typedNumber("--dwell", "a dwell time", *o.dwell, locale);
    if (!usableDwell(dwell)) refuseValue("--dwell", dwellRule(), *o.dwell);
  }
  // The dialog reads the maximum as a number and uses its whole part; a command line user who
  // types 1.5 meant something else.
  if (o.max) {
    const auto max = wholeNumber(*o.max);
    if (!max || *max < 1 || *max > orvalis::kMaxTransitionsPerMethod)
      refuseValue("--max", "a whole number of transitions from 1 to " +
                               std::to_string(orvalis::kMaxTransitionsPerMethod), *o.max);
  }
}

// The CE limits of new mass ranges: the instrument's of the starter. None when it cannot be read.
std::optional<std::pair<float, float>> starterCeLimits(const std::string& path) {
  try {
    const auto method = host::sim::loadMethodFile(path);
    if (method->instrument) return std::pair{method->instrument->ceMin, method->instrument->ceMax};
  } catch (const platform::Error&) {
  }
  return std::nullopt;
}

// A predicted CE beyond the instrument's limits fails the run with the dialog's message, which
// names no transition and no CE: the first the run would write is named on a line of its own.
platform::Error withPredictedCe(const platform::Error& e, const orvalis::MVelmoraProcessing& run,
                                const orvalis::MProcPrefs& prefs) {
  const auto& options = run.Options();
  if (e.description() == std::string(orvalis::kGetAndProcessPrefix) + kNotMrmMessage)
    if (const auto reason = starterModeReason(prefs.StarterMethod(), true); !reason.empty())
      return platform::Error(e.number(), e.description() + "\n" + reason);
  const std::string ceLimits = std::string(orvalis::kGetAndProcessPrefix) + "Invalid CE value";
  if (!options.cePredict || e.description().rfind(ceLimits, 0) != 0) return e;
  const auto limits = starterCeLimits(prefs.StarterMethod());
  if (!limits) return e;
  // A conjugate loss takes the first fragment's CE, predicted or not.
  int32_t firstSlot = 0;
  while (firstSlot + 1 < orvalis::kFragmentSlots && prefs.FragmentMass(firstSlot) == 0.0) ++firstSlot;
  const auto& planned = run.Planned();
  const auto& transitions = planned.transitions;
  const auto& origins = planned.origins;
  const auto& plan = run.Plan();
  for (std::size_t j = 0; j < plan.methods(); ++j) {
    for (std::size_t i = 0; i < plan.count(j); ++i) {
      const std::size_t k = plan.index(j, i);
      const auto ce = static_cast<float>(transitions.at(k).CE);  // compared as the host compares it
      if (ce >= limits->first && ce <= limits->second) continue;
      const auto& origin = origins.at(k);
      const auto slot = static_cast<std::size_t>(origin.fragmentSlot >= 0 ? origin.fragmentSlot : firstSlot);
      if (!options.cePredictAll && !options.ceMissing[slot]) return e;  // a CE the user gave
      const std::string fragment =
          origin.fragmentSlot >= 0 ? " with fragment " + std::to_string(origin.fragmentSlot + 1) : std::string();
      const std::string limit =
          ce > limits->second ? "above the starter's CE maximum " + shown(host::sim::decimalOfFloat(limits->second))
                              : "below the starter's CE minimum " + shown(host::sim::decimalOfFloat(limits->first));
      const std::string way = options.cePredictAll
                                  ? "change --ce-predict or leave out --ce-predict-all"
                                  : "change --ce-predict or give the fragment its CE (--fragment MZ:CE)";
      return platform::Error(e.number(), e.description() + "\n" + planned.moleculeName(origin.offsetIndex) + fragment +
                                             " gives the transition " + shown(transitions[k].Q1) + " -> " +
                                             shown(transitions[k].Q3) + " a predicted CE of " +
                                             shown(transitions[k].CE) + ", " + limit + ": " + way + ".");
    }
  }
  return e;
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

// Methods an earlier run of the same name left with higher numbers than this run wrote stay as
// they were (they may be wanted), where they could be taken for this run's: they are named.
void noteLeftovers(const orvalis::MVelmoraProcessing& run, const orvalis::MProcPrefs& prefs) {
  const std::size_t written = run.WrittenMethods().size();
  std::string folder = MDialogUtils::GetPathDirectory(prefs.StarterMethod());
  if (folder.empty()) folder = ".";
  // The run's own pattern only: the name, a blank, a number as the run writes it, the extension.
  const std::string head = prefs.NewMethod() + " ";
  std::vector<std::pair<unsigned long long, std::string>> left;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() <= head.size() + kMethodExtension.size() || !file.starts_with(head) ||
        !file.ends_with(kMethodExtension))
      continue;
    // Digits only, without a leading 0: "Run 03.dam" is no name the run gives.
    const std::string_view digits =
        std::string_view(file).substr(head.size(), file.size() - head.size() - kMethodExtension.size());
    unsigned long long number = 0;
    const auto [stop, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.front() == '0' || failed != std::errc() || stop != digits.data() + digits.size()) continue;
    std::error_code kind;
    if (number > written && it->is_regular_file(kind)) left.emplace_back(number, file);
  }
  if (left.empty()) return;
  std::sort(left.begin(), left.end());
  // The starter itself ("X 2.dam" as the starter of a run named X) is no older method of the run.
  std::error_code same;
  std::erase_if(left, [&](const auto& file) {
    return !prefs.StarterMethod().empty() && std::filesystem::equivalent(std::filesystem::path(folder) / file.second, prefs.StarterMethod(), same);
  });
  if (left.empty()) return;
  std::string names;
  for (std::size_t i = 0; i < left.size() && i < kNamedLeftovers; ++i) names += (i ? ", " : "") + left[i].second;
  if (left.size() > kNamedLeftovers) names += " and " + std::to_string(left.size() - kNamedLeftovers) + " more";
  const bool one = left.size() == 1;
  const std::string older = one ? " older method of the name \"" : " older methods of the name \"";
  const std::string stays = one ? "\" was not written by this run and stays as it was: "
                                : "\" were not written by this run and stay as they were: ";
  apps::printMessage("orvalis-mrm", "note: " + std::to_string(left.size()) + older + prefs.NewMethod() + stays + names);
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
