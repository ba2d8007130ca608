#include "RunChecks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <CLI/CLI.hpp>

#include "OptionValues.h"
#include "WholeCount.h"
#include "apps/StandardStream.h"
#include "common/MDialogUtils.h"
#include "host/HostExperiment.h"
#include "host/sim/MethodFile.h"
#include "host/sim/MethodObjects.h"
#include "settings/TextFileReader.h"

namespace orvalis_mrm {
namespace {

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

/// What a dwell time must be, for messages.
std::string dwellRule() { return "a dwell time is above 0 and at most " + shown(kMaxDwellMs) + " ms"; }

bool usableDwell(double dwell) { return std::isfinite(dwell) && dwell > 0 && dwell <= kMaxDwellMs; }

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

// The CE limits of new mass ranges: the instrument's of the starter. None when it cannot be read.
std::optional<std::pair<float, float>> starterCeLimits(const std::string& path) {
  try {
    const auto method = host::sim::loadMethodFile(path);
    if (method->instrument) return std::pair{method->instrument->ceMin, method->instrument->ceMax};
  } catch (const platform::Error&) {
  }
  return std::nullopt;
}

}  // namespace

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

void checkCounts(const orvalis::PlannedTransitions& planned) {
  const auto& rows = planned.offsets.rows;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (wholeCount(rows[k].count)) continue;
    throw platform::Error(orvalis::kLaunchCheckFailed, planned.moleculeName(static_cast<int32_t>(k)) + ": its count \"" +
                                                           rows[k].count + "\" is not " + kWholeCountRule + ".");
  }
}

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

apps::ProtectedFiles protectedFilesOf(const RunOptions& o, const orvalis::MProcPrefs& prefs, const std::string& orvalisFile) {
  auto files = apps::dataFolderFiles();
  files.push_back({prefs.SettingsPath(), "the settings file"});
  files.push_back({prefs.StarterMethod(), "the starter method"});
  if (o.structure.molfile && !apps::isStandardStream(*o.structure.molfile))
    files.push_back({*o.structure.molfile, "the molfile"});
  files.push_back({orvalisFile, "the Orvalis transformations file"});
  return apps::ProtectedFiles(std::move(files));
}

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

}  // namespace orvalis_mrm
