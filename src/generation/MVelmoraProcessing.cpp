#include "generation/MVelmoraProcessing.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <exception>
#include <memory>
#include <span>
#include <unordered_set>
#include <utility>

#include "chemistry/Elements.h"
#include "common/MDialogUtils.h"
#include "generation/LaunchCheck.h"
#include "host/DataFolderService.h"
#include "host/DelimitedTextReader.h"
#include "host/HostExperiment.h"
#include "host/HostIdaCriteria.h"
#include "host/HostInclusionList.h"
#include "host/HostMethodService.h"
#include "host/HostParameter.h"
#include "host/HostParameterTable.h"
#include "host/HostPeriod.h"
#include "host/HostSaveBatch.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileLock.h"
#include "platform/LocaleNumbers.h"
#include "platform/MemoryHint.h"
#include "platform/Toolkit.h"
#include "platform/Variant.h"
#include "settings/CRegistry.h"

namespace orvalis {
namespace {

constexpr int kNotMrmError = 444;
constexpr const char* kNotMrmMessage = "The first experiment in the starter method must be an MRM experiment.";
constexpr int kCeLimitsError = 1;
constexpr int32_t kIdaCriterionCode = 123;
constexpr int16_t kIdaCriterionValue = 1;
constexpr int32_t kAtEnd = -1;
// Fields of a transformations line, counted from 1.
constexpr std::size_t kUseField = 2;
constexpr std::size_t kCountField = 3;
constexpr std::size_t kFormulaField = 4;
constexpr std::size_t kOffsetField = 5;
constexpr std::size_t kNameField = 6;
constexpr int kOffsetDigits = 1;  // offsets are distinct by their "0.0" text

// Offsets are told apart by their "0.0" text (formatFixed with kOffsetDigits: the value's
// shortest digits rounded half up, no sign on a zero). That text as a whole number of tenths,
// signed: two offsets have the same text exactly when they have the same key. An offset below
// 1e6 in size and not within 1e-6 of a half tenth has it straight from value * 10 (the shortest
// digits and the product differ from the value by far less); others go through the text, and
// only a text too long for 64 bits or not a number stays a text.
struct OffsetKeys {
  static constexpr int64_t kEmpty = INT64_MIN;  // no key is that large

  /// False when an offset with the same text was added already.
  bool insert(double v) {
    const double tenths = std::fabs(v) * 10.0;
    if (tenths < 1e7) {
      const double whole = std::floor(tenths);
      const double rest = tenths - whole;
      if (std::fabs(rest - 0.5) > 1e-6) {
        const auto r = static_cast<int64_t>(rest > 0.5 ? whole + 1 : whole);
        return insertKey(v < 0 ? -r : r);
      }
    }
    const std::string text = platform::formatFixed(v, kOffsetDigits);
    if (const auto key = keyOfText(text)) return insertKey(*key);
    return m_texts.insert(text).second;
  }

 private:
  // "-12.3" -> -123; nothing for "nan", "inf" or more than 17 digits.
  static std::optional<int64_t> keyOfText(const std::string& text) {
    std::size_t i = text[0] == '-' ? 1 : 0;
    int64_t r = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
      if (text[i] == '.') continue;
      if (text[i] < '0' || text[i] > '9' || ++digits > 17) return std::nullopt;
      r = r * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -r : r;
  }

  bool insertKey(int64_t key) {
    if ((m_size + 1) * 2 > m_slots.size()) grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = PairMix::mix(static_cast<uint64_t>(key)) & mask;; i = (i + 1) & mask) {
      if (m_slots[i] == key) return false;
      if (m_slots[i] == kEmpty) {
        m_slots[i] = key;
        ++m_size;
        return true;
      }
    }
  }

  void grow() {
    std::vector<int64_t> old(std::max<std::size_t>(m_slots.size() * 2, 256), kEmpty);
    old.swap(m_slots);
    m_size = 0;
    for (const int64_t k : old)
      if (k != kEmpty) insertKey(k);
  }

  std::vector<int64_t> m_slots;
  std::size_t m_size = 0;
  std::unordered_set<std::string> m_texts;
};

// A field of plain decimal digits with at most one point ("176.032", "-14.016") read as the
// table's reading of a leading number reads it (the same digits to from_chars, which rounds
// correctly); any other field goes that way itself. At most 15 digits, with digits on both sides
// of a point, are a whole number below 2^53 over a power of ten below 10^16, both exact doubles:
// their one correctly rounded division is the correctly rounded value, without the call.
double offsetOf(std::string_view field) {
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kExactDigits = 15;
  const bool negative = !field.empty() && field[0] == '-';
  uint64_t whole = 0;
  int digits = 0, after = 0;  // all digits; digits after the point
  bool point = false;
  for (std::size_t j = negative ? 1 : 0; j < field.size(); ++j) {
    const char c = field[j];
    if (c >= '0' && c <= '9') {
      whole = whole * 10 + static_cast<uint64_t>(c - '0');  // wraps only past 19 digits, not used then
      ++digits;
      after += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return platform::leadingNumber(field);
    }
  }
  if (digits > 0 && digits <= kExactDigits && (!point || (after > 0 && after < digits))) {
    const double v = static_cast<double>(whole) / kPowersOfTen[after];
    return negative ? -v : v;
  }
  if (digits == 0 || field.size() > 32) return platform::leadingNumber(field);
  double v = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v)) return platform::leadingNumber(field);
  return v;
}

// Asked for every mass range of a run: the failures out of the way of the checks.
[[noreturn, gnu::cold]] void refuseCeBeyondFloat(double ce) {
  throw platform::makeError(platform::Failure::Overflow,
                            "collision energy " + platform::formatGeneral(ce, platform::NumberLocale::english()));
}

[[noreturn, gnu::cold]] void refuseCeOutside(float min, float max) {
  throw platform::Error(kCeLimitsError, "Invalid CE value, min = " + platform::formatFixed(min, 1) +
                                            ", max = " + platform::formatFixed(max, 1) + ".");
}

// The bit pattern that == compares by: +0 and -0 are equal, so they share one key.
uint64_t exactKey(double v) { return std::bit_cast<uint64_t>(v == 0.0 ? 0.0 : v); }

// Closes the reader however the read ends; a failing close must not hide the read's failure.
class ReaderCloser {
 public:
  explicit ReaderCloser(host::DelimitedTextReader& reader) : m_reader(reader) {}
  ~ReaderCloser() {
    try {
      m_reader.CloseFile();
    } catch (const std::exception&) {
    }
  }
  ReaderCloser(const ReaderCloser&) = delete;
  ReaderCloser& operator=(const ReaderCloser&) = delete;

 private:
  host::DelimitedTextReader& m_reader;
};

// The lock of the runs that write methods into `folder`, taken on the folder itself so that no
// lock file is left among the user's methods. A folder that is not on this machine's disk (a host
// that keeps its methods elsewhere) has nothing to mix, and one that may be written but not read
// is left to the save to judge: no lock.
std::unique_ptr<platform::FileLock> takeTurn(const std::string& folder) {
  try {
    return platform::FileLock::onFolder(folder);
  } catch (const platform::Error& e) {
    if (e.number() == platform::number(platform::Failure::PathNotFound) ||
        e.number() == platform::number(platform::Failure::PermissionDenied))
      return nullptr;
    throw;
  }
}

// The saves of one builder run, and who hears of them. With a host that holds saves for one
// commit, the methods reach the disk together at commit() and only then count as written and
// are told as saved; without it each save is final at once. A run that fails part way commits
// what it saved before the failure.
class MethodSaves {
 public:
  /// `service` null: nothing is held. `progress` null: nobody is told.
  MethodSaves(const std::shared_ptr<host::HostMethodService>& service, GenerationProgress* progress, int64_t total,
              std::vector<std::string>& written, std::vector<int32_t>& counts)
      : m_batch(std::dynamic_pointer_cast<host::HostSaveBatch>(service)),
        m_progress(progress),
        m_total(total),
        m_written(written),
        m_counts(counts) {
    if (m_batch) m_batch->BeginSaveBatch();
  }
  ~MethodSaves() {
    try {
      commit();
    } catch (...) {
      // The run's own failure is the one reported; what was put in place is listed.
    }
  }
  MethodSaves(const MethodSaves&) = delete;
  MethodSaves& operator=(const MethodSaves&) = delete;

  /// Method `done` (from 1) was saved under `path`: in place now, or held for the commit.
  void saved(const std::string& path, int32_t count, int64_t done) {
    if (m_progress) m_progress->methodPrepared(done, m_total);
    const Held save{path, count, done};
    if (m_batch)
      m_held.push_back(save);
    else
      keep(std::span(&save, 1));
  }

  /// Puts the held saves in place; the methods placed are written (the point to report each).
  void commit() {
    if (!m_batch) return;
    const auto batch = std::move(m_batch);
    const std::vector<Held> held = std::move(m_held);
    m_held.clear();
    int32_t placed = 0;
    const auto inPlace = [&] {
      return std::span(held).first(std::min(static_cast<std::size_t>(std::max(placed, 0)), held.size()));
    };
    try {
      batch->CommitSaveBatch(placed);
    } catch (...) {
      keep(inPlace());
      throw;
    }
    keep(inPlace());
  }

 private:
  struct Held {
    std::string path;
    int32_t count;
    int64_t done;
  };

  // Saves in place: listed first, then told.
  void keep(std::span<const Held> placed) {
    for (const Held& h : placed) {
      m_written.push_back(h.path);
      m_counts.push_back(h.count);
    }
    if (m_progress)
      for (const Held& h : placed) m_progress->methodSaved(h.path, h.count, h.done, m_total);
  }

  std::shared_ptr<host::HostSaveBatch> m_batch;
  GenerationProgress* m_progress;
  int64_t m_total;
  std::vector<Held> m_held;
  std::vector<std::string>& m_written;
  std::vector<int32_t>& m_counts;
};

}  // namespace

MVelmoraProcessing::MVelmoraProcessing() : MVelmoraProcessing(CurrentPrefs()) {}

MVelmoraProcessing::MVelmoraProcessing(std::shared_ptr<MProcPrefs> prefs) : m_prefs(std::move(prefs)) {
  if (!m_prefs) throw platform::makeError(platform::Failure::InvalidArgument, "no processing preferences are loaded");
  platform::com::ObjectPtr app;
  try {
    app = platform::com::getRunning(host::kHostApplicationProgId);
  } catch (const platform::Error&) {
    app = platform::com::createInstance(host::kHostApplicationProgId);
  }
  m_app = platform::com::queryFace<host::HostApplication>(app);
}

MVelmoraProcessing::~MVelmoraProcessing() = default;

MProcPrefs& MVelmoraProcessing::prefs() const { return *m_prefs; }

void MVelmoraProcessing::GetAndProcess() { run(true); }

void MVelmoraProcessing::TrialRun() { run(false); }

void MVelmoraProcessing::run(bool save) {
  try {
    m_written.clear();
    m_writtenCounts.clear();
    m_save = save;
    // The same checks as the launch check, for callers without it: nothing may be written
    // outside the starter's folder, nor over the starter (which the launch check has looked at
    // already when it made this run).
    CheckNewMethodName(prefs().NewMethod());
    BuildTransitionList();
    CheckRunKeepsStarter();
    // Runs that write into one folder take turns: the methods on disk are then all from one
    // run, never a mix of two.
    const auto turn = save ? takeTurn(MDialogUtils::GetPathDirectory(prefs().StarterMethod()))
                           : nullptr;
    if (prefs().BuildInclusionList())
      BuildIdaMethod();
    else
      BuildMrmMethods();
  } catch (const platform::Error& e) {
    throw e.withPrefix(kGetAndProcessPrefix);
  } catch (const std::exception& e) {
    throw platform::Error(platform::number(platform::Failure::InvalidArgument), kGetAndProcessPrefix + std::string(e.what()));
  }
}

void MVelmoraProcessing::ReadTransformationOffsets() {
  if (m_offsetsRead) return;
  LoadTransformationOffsets();
  m_offsetsRead = true;
}

void MVelmoraProcessing::BuildTransitionList() {
  if (m_listBuilt) return;
  ReadTransformationOffsets();
  const auto n = static_cast<int32_t>(m_offsets.size());
  if (m_options.parentFormula) buildMetaboliteFormulas();
  m_q1Shifts.clear();
  m_q3Shifts.clear();
  // Offsets are masses: an ion of charge z moves by offset / |z| on the m/z scale.
  const auto precursorDivisor = static_cast<double>(std::abs(m_options.charge));
  const auto productDivisor = static_cast<double>(std::abs(m_options.productCharge));
  if (precursorDivisor != 1.0 || productDivisor != 1.0) {
    for (const double o : m_offsets) {
      m_q1Shifts.push_back(o / precursorDivisor);
      m_q3Shifts.push_back(o / productDivisor);
    }
  }
  const double parent = prefs().ParentMass();
  // Room for every candidate at once: a large list is then filled without rehashing.
  int64_t slots = 1;
  if (!prefs().BuildInclusionList()) {
    slots = 0;
    for (int32_t i = 0; i < kFragmentSlots; ++i) slots += prefs().FragmentMass(i) != 0.0 ? 1 : 0;
  }
  const auto candidates = static_cast<std::size_t>(slots * (1 + 2 * static_cast<int64_t>(n)) +
                                                   (m_options.conjugateLoss ? n : 0));
  m_seen.reserve(m_seen.size() + candidates);
  m_transitions.reserve(m_transitions.size() + candidates);
  m_origins.reserve(m_origins.size() + candidates);
  // Filled nearly whole: their pages are mapped in one call each rather than one fault a page.
  platform::prepareForWriting(m_transitions.data() + m_transitions.size(), candidates * sizeof(Transition));
  platform::prepareForWriting(m_origins.data() + m_origins.size(), candidates * sizeof(TransitionOrigin));
  if (prefs().BuildInclusionList()) {
    m_currentSlot = -1;
    AddTransition(parent, parent, 0.0);
    if (n >= 1) AddMetaboliteTransitions(parent, parent, 0.0);
    m_listBuilt = true;
    return;
  }
  int32_t firstSlot = -1;
  for (int32_t i = 0; i < kFragmentSlots; ++i) {
    const double fragment = prefs().FragmentMass(i);
    if (fragment == 0.0) continue;
    const double ce = prefs().FragmentCE(i);
    if (firstSlot < 0) firstSlot = i;
    m_currentSlot = i;
    const auto slot = static_cast<std::size_t>(i);
    m_predictCe = m_options.cePredict && (m_options.cePredictAll || m_options.ceMissing[slot]);
    AddTransition(parent, fragment, ce);
    if (n >= 1) AddMetaboliteTransitions(parent, fragment, ce);
  }
  m_currentSlot = -1;
  if (m_options.conjugateLoss && firstSlot >= 0) {
    // The first fragment's CE, or as its transitions have it, a predicted one.
    const auto first = static_cast<std::size_t>(firstSlot);
    m_predictCe = m_options.cePredict && (m_options.cePredictAll || m_options.ceMissing[first]);
    addConjugateLosses(parent, prefs().FragmentCE(firstSlot));
  }
  m_predictCe = false;
  m_listBuilt = true;
}

void MVelmoraProcessing::buildMetaboliteFormulas() {
  const chemistry::MoleculeFormula& parentFormula = *m_options.parentFormula;
  m_formulas.clear();
  m_formulas.reserve(m_offsets.size());
  const auto english = platform::NumberLocale::english();
  // The messages are made only for the metabolite refused: a run may have thousands.
  auto fail = [this](std::size_t k, const std::string& what) {
    throw platform::Error(platform::number(platform::Failure::InvalidArgument),
                          MoleculeName(static_cast<int32_t>(k)) + ": its " + what + ".");
  };
  for (std::size_t k = 0; k < m_offsets.size(); ++k) {
    const std::string& countText = m_offsetCounts[k];
    const std::string& formulaText = m_offsetFormulas[k];
    if (!platform::isNumber(countText, english)) fail(k, "count \"" + countText + "\" is not a number");
    int16_t count = 0;
    try {
      count = platform::roundToInt16(platform::localeNumber(countText, english));
    } catch (const platform::Error&) {
      fail(k, "count \"" + countText + "\" lies beyond 16 bits");
    }
    const auto change = chemistry::MoleculeFormula::parseTransformation(formulaText);
    if (!change) fail(k, "formula \"" + formulaText + "\" is not a formula");
    auto formula = parentFormula.plus(*change, count);
    if (!formula) fail(k, "formula holds more atoms of an element than a formula can");
    if (const int z = formula->firstNegative())
      fail(k, "formula (" + parentFormula.text() + " with " + platform::formatInteger(count) + " x " + formulaText +
                  ") would hold " + platform::formatInteger(formula->count(z)) + " " +
                  std::string(chemistry::elementSymbol(z)));
    if (m_options.adduct) {
      const auto ion = m_options.adduct->ionFormula(*formula);
      if (!ion || ion->firstNegative())
        fail(k, "formula " + formula->text() + " has too few atoms for the adduct " + m_options.adduct->notation());
    }
    m_formulas.push_back(std::move(*formula));
  }
}

void MVelmoraProcessing::addConjugateLosses(double parent, double ce) {
  for (std::size_t k = 0; k < m_offsets.size(); ++k) {
    if (!(m_offsets[k] > 0)) continue;
    const double q1 = (m_q1Shifts.empty() ? m_offsets[k] : m_q1Shifts[k]) + parent;
    addTransition(q1, parent, ce, {TransitionSource::ConjugateLoss, static_cast<int32_t>(k), -1});
  }
}

std::string MVelmoraProcessing::MoleculeName(int32_t offsetIndex) const {
  if (offsetIndex < 0) return "The parent";
  const auto k = static_cast<std::size_t>(offsetIndex);
  const std::string name = k < m_offsetNames.size() && !m_offsetNames[k].empty()
                               ? m_offsetNames[k]
                               : "offset " + platform::formatFixed(m_offsets.at(k), 3);
  return "Metabolite \"" + name + "\"";
}

MVelmoraProcessing::PlanKey MVelmoraProcessing::planKey() const {
  return {m_transitions.size(), prefs().MaxMRM(), prefs().BuildInclusionList()};
}

const MethodPlan& MVelmoraProcessing::PlanMethods() const {
  const PlanKey key = planKey();
  if (m_plan && m_planKey == key) return *m_plan;
  m_plan.reset();
  const std::size_t n = key.transitions;
  const int64_t m = key.perMethod;
  if (key.inclusionList) {
    m_plan = MethodPlan::consecutive(n, static_cast<int64_t>(std::max<std::size_t>(n, 1)));
  } else if (m < 1 || m > kMaxTransitionsPerMethod) {
    throw platform::Error(kLaunchCheckFailed, MaxMRMRangeMessage());
  } else if (!m_options.keepMoleculesTogether) {
    m_plan = MethodPlan::consecutive(n, m);
  } else {
    m_plan = MethodPlan::keepingMolecules(m_origins, m, [this](int32_t k) { return MoleculeName(k); });
  }
  m_planKey = key;
  return *m_plan;
}

int64_t MVelmoraProcessing::methodCount() const {
  if (prefs().BuildInclusionList()) return 1;
  return static_cast<int64_t>(PlanMethods().methods());
}

std::string MVelmoraProcessing::methodPath(int64_t methodIndex) const {
  const std::string suffix = methodIndex == 0 ? std::string() : " " + platform::formatInteger(methodIndex + 1);
  return MDialogUtils::GetPathDirectory(prefs().StarterMethod()) + prefs().NewMethod() + suffix + ".dam";
}

std::vector<std::string> MVelmoraProcessing::PlannedMethodPaths() const {
  std::vector<std::string> paths;
  const int64_t count = methodCount();
  paths.reserve(static_cast<std::size_t>(count));
  for (int64_t j = 0; j < count; ++j) paths.push_back(methodPath(j));
  return paths;
}

void MVelmoraProcessing::CheckRunKeepsStarter() {
  StarterCheck check{prefs().StarterMethod(), prefs().NewMethod(), static_cast<std::size_t>(methodCount())};
  // The paths follow from these three; a run checked at its launch is not looked at again.
  if (m_starterKept == check) return;
  m_starterKept.reset();
  const auto paths = PlannedMethodPaths();
  m_plannedLooks = LookAtPaths(paths);
  CheckStarterKept(check.starter, paths, m_plannedLooks);
  m_starterKept = std::move(check);
}

std::vector<PathLook> MVelmoraProcessing::PlannedMethodLooks() const {
  const StarterCheck check{prefs().StarterMethod(), prefs().NewMethod(), static_cast<std::size_t>(methodCount())};
  if (m_starterKept == check) return m_plannedLooks;
  return LookAtPaths(PlannedMethodPaths());
}

int32_t MVelmoraProcessing::LoadTransformationOffsets() {
  std::string path;
  if (prefs().BUseOrvalisSettings())
    path = OrvalisTransformationsPath();
  else
    path = BaseFolder() + kTransformationsFileName;
  if (!MDialogUtils::FileExists(path)) return 0;

  auto reader = platform::com::queryFace<host::DelimitedTextReader>(
      platform::com::createInstance(host::kDelimitedTextReaderProgId));
  reader->OpenFile(path);
  ReaderCloser closer(*reader);
  (void)reader->ReadLine();  // the title line

  OffsetKeys seen;
  for (const double o : m_offsets) seen.insert(o);
  for (int32_t row = 1;; ++row) {
    // A short line simply lacks its last fields: they read as empty text.
    const platform::Fields fields = reader->ReadLine();
    if (fields.get(kUseField) == "1") {
      const double v = offsetOf(fields.get(kOffsetField));
      const std::string_view name = fields.get(kNameField);
      if (!seen.insert(v)) {
        m_coincidentRows.push_back({row, std::string(name), v});
      } else {
        m_offsets.push_back(v);
        m_offsetRows.push_back(row);
        m_offsetNames.emplace_back(name);
        m_offsetCounts.emplace_back(fields.get(kCountField));
        m_offsetFormulas.emplace_back(fields.get(kFormulaField));
        if (m_options.offsetJudge)
          m_judgements.push_back(
              m_options.offsetJudge(v, m_offsetCounts.back(), m_offsetFormulas.back(), m_offsetNames.back()));
      }
    }
    if (reader->AtEnd() == kAtEnd) break;
  }
  return static_cast<int32_t>(m_offsets.size());
}

void MVelmoraProcessing::AddMetaboliteTransitions(const double& parent, const double& fragment, const double& ce) {
  const bool charged = !m_q1Shifts.empty();
  // The pairs a few offsets ahead are asked for early, so that their table slots arrive from
  // memory while this offset's pairs are checked.
  constexpr std::size_t kAhead = 16;
  const bool nl = prefs().IncludeCommonNL(), cf = prefs().IncludeCommonFragments();
  for (std::size_t k = 0; k < m_offsets.size(); ++k) {
    if (const std::size_t a = k + kAhead; a < m_offsets.size()) {
      const double aheadQ1 = (charged ? m_q1Shifts[a] : m_offsets[a]) + parent;
      if (nl) m_seen.prefetch(exactKey(aheadQ1), exactKey((charged ? m_q3Shifts[a] : m_offsets[a]) + fragment));
      if (cf) m_seen.prefetch(exactKey(aheadQ1), exactKey(fragment));
    }
    const double o = m_offsets[k];
    const double q1 = (charged ? m_q1Shifts[k] : o) + parent;
    const auto index = static_cast<int32_t>(k);
    // An inclusion list needs every metabolite's Q1, so only MRM runs leave a shifted product out.
    const bool shiftedPlausible = m_currentSlot < 0 || k >= m_judgements.size() || m_judgements[k].shiftedProduct;
    if (nl && shiftedPlausible)
      addTransition(q1, (charged ? m_q3Shifts[k] : o) + fragment, ce,
                    {TransitionSource::CommonNeutralLoss, index, m_currentSlot});
    if (cf) addTransition(q1, fragment, ce, {TransitionSource::CommonFragment, index, m_currentSlot});
  }
}

void MVelmoraProcessing::AddTransition(const double& q1, const double& q3, const double& ce) {
  addTransition(q1, q3, ce, {TransitionSource::Parent, -1, m_currentSlot});
}

void MVelmoraProcessing::addTransition(const double& q1, const double& q3, const double& ce,
                                       const TransitionOrigin& origin) {
  // First (Q1, Q3) wins, compared with ==: a NaN equals nothing, so it is always stored and
  // never kept as a key.
  if (!std::isnan(q1) && !std::isnan(q3)) {
    if (m_transitions.size() > ExactPairSet::kMaxIndex)
      throw platform::makeError(platform::Failure::Overflow, "more than " + std::to_string(ExactPairSet::kMaxIndex) + " transitions");
    const auto pairAt = [this](uint32_t i) {
      const Transition& t = m_transitions[i];
      return std::pair{exactKey(t.Q1), exactKey(t.Q3)};
    };
    if (!m_seen.insert(exactKey(q1), exactKey(q3), static_cast<uint32_t>(m_transitions.size()), pairAt)) return;
  }
  m_transitions.push_back({q1, q3, m_predictCe ? m_options.cePredict->at(q1) : ce});
  m_origins.push_back(origin);
  ++m_transitionCount;
}

int32_t MVelmoraProcessing::GetMDuration(host::HostAcqMethod& theMethod) {
  return platform::roundToInt32(theMethod.GetDuration());
}

std::shared_ptr<host::HostMsMethod> MVelmoraProcessing::ExtractMSMethod(host::HostAcqMethod& theMethod) {
  theMethod.ResetDeviceMethods();
  for (;;) {
    platform::com::ObjectPtr method;
    int32_t kind = 0, a = 0, b = 0;
    theMethod.NextDeviceMethod(method, kind, a, b);
    if (kind == host::kDeviceKindMs) return platform::com::queryFace<host::HostMsMethod>(method);
  }
}

bool MVelmoraProcessing::IsIDAMethod2(std::string& starterName) {
  (void)starterName;  // the preference names the starter; the caller passes the same path
  try {
    m_acqMethod = m_app->MethodService()->OpenMethod(prefs().StarterMethod());
    m_msMethod = ExtractMSMethod(*m_acqMethod);
    auto idaPeriod = platform::com::queryFace<host::HostIdaPeriod>(m_msMethod->GetPeriod(0));
    (void)platform::com::queryFace<host::HostInclusionList>(idaPeriod->GetIdaCriteria());
    return idaPeriod->HasIdaCriteria() != 0;
  } catch (...) {
    return false;
  }
}

void MVelmoraProcessing::BuildMrmMethods() {
  const auto service = m_app->MethodService();
  m_acqMethod = service->OpenMethod(prefs().StarterMethod());
  m_msMethod = ExtractMSMethod(*m_acqMethod);
  m_duration = GetMDuration(*m_acqMethod);
  setPolarity();

  auto period0 = m_msMethod->GetPeriod(0);
  for (int32_t k = m_msMethod->GetPeriodCount() - 1; k >= 1; --k) m_msMethod->DeletePeriod(k);

  auto experiment0 = period0->GetExperiment(0);
  if (experiment0->GetScanType() != host::kScanTypeMrm) throw platform::Error(kNotMrmError, kNotMrmMessage);

  const int64_t n = static_cast<int64_t>(m_transitions.size());
  if (n == 0) throw platform::makeError(platform::Failure::OutOfRange, "there are no transitions to write");
  const MethodPlan& plan = PlanMethods();
  const auto methods = static_cast<int64_t>(plan.methods());
  const double dwell = prefs().DwellTime();

  // One wait for the disk per run rather than one per method; a failure below still commits the
  // methods saved before it (the destructor), and they stay on disk.
  MethodSaves saves(m_save ? service : nullptr, m_save ? m_progress : nullptr, methods, m_written, m_writtenCounts);
  for (int64_t j = 0; j < methods; ++j) {
    experiment0->ClearMassRanges();
    const auto method = static_cast<std::size_t>(j);
    const auto count = static_cast<int64_t>(plan.count(method));
    for (int32_t i = 0; i < count; ++i) {
      const Transition& t = m_transitions[plan.index(method, static_cast<std::size_t>(i))];
      int32_t index = i;
      auto massRange = experiment0->GetMassRange(index);
      massRange->SetDwellTime(dwell);
      massRange->SetMasses(t.Q1, 0.0, t.Q3);
      SetTransitionCE(*massRange, t.CE);
    }
    period0->SetDuration(static_cast<double>(m_duration));
    const std::string path = methodPath(j);
    if (m_save) m_acqMethod->SaveAs(path, true);
    saves.saved(path, static_cast<int32_t>(count), j + 1);
    if (!m_save) continue;
    platform::toolkit().reportProgress(static_cast<int>(j + 1), static_cast<int>(methods));
    platform::toolkit().processPendingMessages();
  }
  saves.commit();
}

namespace {
// Looked for in every mass range of a run: made once before it, not behind a guard in each call.
const std::string kCeParameterName = "CE";
}  // namespace

void MVelmoraProcessing::SetTransitionCE(host::HostMassRange& massRange, const double& ce) {
  int32_t index = 0;
  const auto parameter = massRange.GetParameterTable()->FindParameter(kCeParameterName, index);
  float min = 0, max = 0;
  parameter->GetLimits(min, max);
  // One test for the usual collision energy, finite and within a float's range; a NaN lies
  // within no limits. Past it the float is no NaN, so that only the limits are left to compare.
  if (!(std::fabs(ce) <= static_cast<double>(FLT_MAX))) [[unlikely]] {
    if (!std::isnan(ce)) refuseCeBeyondFloat(ce);
    refuseCeOutside(min, max);
  }
  const auto c = static_cast<float>(ce);
  if (c < min || c > max) [[unlikely]] refuseCeOutside(min, max);
  parameter->SetStartValue(c);
  parameter->SetStopValue(c);
}

void MVelmoraProcessing::setPolarity() {
  if (m_options.polarity) platform::com::queryFace<host::HostMsPolarity>(m_msMethod)->SetPolarity(*m_options.polarity);
}

void MVelmoraProcessing::BuildIdaMethod() {
  m_acqMethod = m_app->MethodService()->OpenMethod(prefs().StarterMethod());
  m_msMethod = ExtractMSMethod(*m_acqMethod);
  auto idaPeriod = platform::com::queryFace<host::HostIdaPeriod>(m_msMethod->GetPeriod(0));
  setPolarity();
  auto criteria = idaPeriod->GetIdaCriteria();
  auto inclusion = platform::com::queryFace<host::HostInclusionList>(criteria);
  if (idaPeriod->HasIdaCriteria() != 0) criteria->SetCriterion(kIdaCriterionCode, platform::Variant(kIdaCriterionValue));
  m_duration = GetMDuration(*m_acqMethod);
  auto period0 = m_msMethod->GetPeriod(0);
  for (int32_t k = m_msMethod->GetPeriodCount() - 1; k >= 1; --k) m_msMethod->DeletePeriod(k);

  // An entry the host refuses is skipped; the others still go in, and only they are counted.
  const auto duration = static_cast<double>(m_duration);
  int32_t taken = 0;
  for (const Transition& t : m_transitions) {
    try {
      inclusion->AddInclusionEntry(t.Q1, 1, 0, 0);
      ++taken;
    } catch (const platform::Error&) {
    }
    try {
      period0->SetDuration(duration);
    } catch (const platform::Error&) {
    }
  }
  // A failed save is reported: passing over it would tell the user a method was written.
  // One method: nothing to hold for a commit, it is in place once saved.
  const std::string path = methodPath(0);
  if (m_save) m_acqMethod->SaveAs(path, true);
  MethodSaves(nullptr, m_save ? m_progress : nullptr, 1, m_written, m_writtenCounts).saved(path, taken, 1);
  if (!m_save) return;
  platform::toolkit().reportProgress(1, 1);
  platform::toolkit().processPendingMessages();
}

}  // namespace orvalis
