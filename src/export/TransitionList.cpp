#include "export/TransitionList.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/LocaleNumbers.h"

namespace orvalis {
namespace {

// Ids the TraML document itself uses (its vocabularies and software); a molecule never takes one.
constexpr const char* kReservedIds[] = {"MS", "UO", "orvalis-mrm"};
constexpr int kOffsetDecimals = 3;

std::string methodName(const MProcPrefs& prefs, int64_t methodIndex) {
  return prefs.NewMethod() + (methodIndex == 0 ? std::string() : " " + platform::formatInteger(methodIndex + 1)) + ".dam";
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string signedOffset(double offset) {
  const std::string text = platform::formatFixed(offset, kOffsetDecimals);
  return text.front() == '-' ? text : "+" + text;
}

// Whether `name` already says the count `n` (2 or more): it starts with the count's digits
// ("2 oxidation", "2x O") or with the multiplying prefix of that count ("di-oxidation",
// "bis-glucuronide", "Tri-oxidation"), so that the name need not say it again.
bool namesItsCount(const std::string& name, long long n) {
  // IUPAC's multiplying prefixes, simple and for complex entities, of the counts a table holds.
  static const std::vector<std::vector<std::string_view>> kPrefixes = {
      {"di", "bis"}, {"tri", "tris"}, {"tetra", "tetrakis"}, {"penta", "pentakis"}, {"hexa", "hexakis"}};
  std::string lower;
  for (const char c : trimmed(name)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string digits = std::to_string(n);
  if (lower.starts_with(digits) && (lower.size() == digits.size() || !std::isdigit(static_cast<unsigned char>(lower[digits.size()]))))
    return true;
  if (n < 2 || n - 2 >= static_cast<long long>(kPrefixes.size())) return false;
  for (const std::string_view prefix : kPrefixes[static_cast<std::size_t>(n - 2)])
    if (lower.starts_with(prefix)) return true;
  return false;
}

// The count as a prefix of the metabolite's name: "2 " for 2 or -2, nothing for 1 and -1 (the
// transformation's name says whether it is a gain or a loss), for text that is no whole number,
// or for a name that says its count already ("di-oxidation").
std::string countPrefix(const std::string& count, const std::string& name) {
  const std::string text = trimmed(count);
  if (text.empty()) return {};
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || n == 1 || n == -1) return {};
  const long long size = n < 0 ? -n : n;
  if (namesItsCount(name, size)) return {};
  return platform::formatInteger(size) + " ";
}

// "oxidation: 2 x O (+31.990)": the transformation as the table states it.
std::string transformationText(const MoleculeIdentity& m) {
  std::string text = m.transformation;
  const std::string formula = trimmed(m.transformationFormula);
  if (!formula.empty()) {
    const std::string count = trimmed(m.count);
    text += ": " + (count.empty() ? std::string("1") : count) + " x " + formula;
  }
  return text + " (" + signedOffset(m.offset) + ")";
}

std::string moleculeNote(const MoleculeIdentity& m) { return m.isParent() ? std::string("parent") : transformationText(m); }

// `base`, or base + suffix(2), suffix(3), ... until it is not taken; the result is taken then.
template <typename Suffix>
std::string firstFree(const std::string& base, std::unordered_set<std::string>& taken, Suffix suffix) {
  std::string candidate = base;
  for (int n = 2; !taken.insert(candidate).second; ++n) candidate = base + suffix(n);
  return candidate;
}

// Index 0 the parent, index k + 1 the metabolite of offset k; without `ids` their ids stay empty.
std::vector<MoleculeIdentity> moleculesOf(const PlannedTransitions& planned, const std::string& drug, bool ids) {
  const auto& rows = planned.offsets.rows;
  std::vector<MoleculeIdentity> molecules(rows.size() + 1);
  molecules[0].name = drug;
  // The names are hashed by views into baseNames and molecules, which stay in place: a run of
  // 100,000 rows makes no node strings (a third of the rows' time went into these tables).
  std::vector<std::string> baseNames(rows.size());
  std::unordered_map<std::string_view, int> uses;
  uses.reserve(rows.size());
  bool repeated = false;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    MoleculeIdentity& m = molecules[k + 1];
    m.offsetIndex = static_cast<int32_t>(k);
    m.offset = rows[k].offset;
    m.count = rows[k].count;
    m.transformationFormula = rows[k].formula;
    const std::string& name = rows[k].name;
    m.transformation = name.empty() ? "offset " + platform::formatFixed(m.offset, kOffsetDecimals) : name;
    baseNames[k] = drug + " + " + (name.empty() ? std::string() : countPrefix(m.count, name)) + m.transformation;
    repeated = ++uses[baseNames[k]] > 1 || repeated;
  }
  // Two rows of one name (and count) but different offsets stay two molecules. Without a repeat
  // every base name is free (none is the drug's, which has no " + ").
  if (!repeated) {
    for (std::size_t k = 0; k < rows.size(); ++k) molecules[k + 1].name = std::move(baseNames[k]);
  } else {
    std::unordered_set<std::string> takenNames = {drug};
    takenNames.reserve(rows.size() + 1);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      std::string name = baseNames[k];
      if (uses[baseNames[k]] > 1) name += " (" + signedOffset(rows[k].offset) + ")";
      molecules[k + 1].name = firstFree(name, takenNames, [](int n) { return " [" + std::to_string(n) + "]"; });
    }
  }
  // The TAB table shows no ids (bench_exports: they were a tenth of its rows' time).
  if (!ids) return molecules;
  std::unordered_set<std::string_view> takenIds(std::begin(kReservedIds), std::end(kReservedIds));
  takenIds.reserve(molecules.size() + std::size(kReservedIds));
  for (auto& m : molecules) {
    const std::string base = XmlName(m.name);
    m.id = base;
    for (int n = 2; !takenIds.insert(m.id).second; ++n) m.id = base + "_" + std::to_string(n);
  }
  return molecules;
}

std::string fragmentText(int32_t slot) { return "fragment " + std::to_string(slot + 1); }

}  // namespace

std::string XmlName(const std::string& text) {
  std::string name;
  bool replaced = false, foreign = false;
  for (const char c : text) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    foreign = foreign || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F;
    if (keep) {
      name += c;
      replaced = false;
    } else if (!replaced) {
      name += '_';
      replaced = true;
    }
  }
  if (replaced && name.size() > 1) name.pop_back();  // "Drug (x)" gives "Drug_x"
  if (foreign) {
    // Letters of other scripts all become "_": the name's hash keeps "Café" and "Cafè", or two
    // drugs named in Japanese, apart, in this list and in any other.
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    if (name != "_") name += '_';
    name += hex;
  }
  if (name.empty()) return "_";
  const char first = name.front();
  if ((first >= '0' && first <= '9') || first == '.' || first == '-') name.insert(name.begin(), '_');
  return name;
}

std::string PrecursorId(const TransitionRow& row) {
  if (row.adduct) {
    std::string suffix = XmlName(*row.adduct);
    while (!suffix.empty() && suffix.front() == '_') suffix.erase(suffix.begin());
    return row.molecule.id + "_" + suffix;
  }
  if (row.charge && *row.charge != kAssumedCharge) return row.molecule.id + "_z" + std::to_string(*row.charge);
  return row.molecule.id;
}

namespace {

// The text of a decimal of at most six decimals (masses and energies) that the number lies within
// a millionth of its last decimal's unit of, or null: the sums of masses given to a few decimals
// miss them by float noise (300.007 - 299 is 1.00700000000001 to fifteen digits), and no mass or
// energy is known to 10^-12. The bound is at least the fifteenth digit's unit in m's scale, so
// that a short decimal is written as the general format writes it.
const char* shortExportNumber(double value, char* out) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  static constexpr double kNoise = 1e-6;  // of the last decimal's unit
  static constexpr double kUnits[] = {1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,
                                      1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1};
  const double a = std::fabs(value);
  if (!(a >= 1e-3 && a < 1e9)) return nullptr;
  for (int k = 0; k < static_cast<int>(std::size(kPowers)); ++k) {
    const double m = std::nearbyint(a * kPowers[k]);
    if (m < 1) continue;
    const auto digits = static_cast<uint64_t>(m);
    int count = 1;
    for (uint64_t d = digits; d >= 10; d /= 10) ++count;
    if (!(std::fabs(std::fma(a, kPowers[k], -m)) < std::max(kNoise, 0.4 * kUnits[count]))) continue;
    char buf[24];
    const int length = static_cast<int>(std::to_chars(buf, buf + sizeof buf, digits).ptr - buf);
    int decimals = k;
    int used = length;
    while (decimals > 0 && buf[used - 1] == '0') --decimals, --used;
    char* p = out;
    if (value < 0) *p++ = '-';
    const int whole = used - decimals;
    if (whole > 0) {
      std::memcpy(p, buf, static_cast<std::size_t>(whole));
      p += whole;
    } else {
      *p++ = '0';
    }
    if (decimals > 0) {
      *p++ = '.';
      for (int z = whole; z < 0; ++z) *p++ = '0';
      const int from = whole > 0 ? whole : 0;
      std::memcpy(p, buf + from, static_cast<std::size_t>(used - from));
      p += used - from;
    }
    return p;
  }
  return nullptr;
}

}  // namespace

char* WriteExportNumber(char* out, double value) {
  // A table repeats its numbers (a Q1 in the rows of every fragment, a few fragments and
  // energies): the texts of numbers already written are kept by their bits, per thread, and a
  // repeat is a copy of its text.
  struct Kept {
    uint64_t bits;
    uint8_t length;  ///< 0: unused
    char text[kMaxExportNumber];
  };
  constexpr int kSlotBits = 8;
  static thread_local std::array<Kept, std::size_t{1} << kSlotBits> kept{};
  const auto bits = std::bit_cast<uint64_t>(value);
  Kept& slot = kept[static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits))];
  if (slot.length == 0 || slot.bits != bits) {
    char buf[40];
    const char* end = shortExportNumber(value, buf);
    std::string general;
    if (!end) {
      general = platform::formatGeneral(value, platform::NumberLocale::english());
      if (general.size() > kMaxExportNumber) general.resize(kMaxExportNumber);  // 15 digits never come near
    }
    const std::string_view text = end ? std::string_view(buf, static_cast<std::size_t>(end - buf)) : std::string_view(general);
    slot.bits = bits;
    slot.length = static_cast<uint8_t>(text.size());
    std::memcpy(slot.text, text.data(), text.size());
  }
  std::memcpy(out, slot.text, kMaxExportNumber);  // the whole slot: a copy of fixed size needs no call
  return out + slot.length;
}

std::string ExportNumber(double value) {
  char buf[kMaxExportNumber];
  return std::string(buf, WriteExportNumber(buf, value));
}

char* WriteExportInteger(char* out, int value) { return std::to_chars(out, out + kMaxExportInteger, value).ptr; }

void ForEachTransition(const PlannedTransitions& planned, const MethodPlan& plan, const MProcPrefs& prefs,
                       const std::function<void(const TransitionRow&)>& visit, RowParts parts) {
  const std::string drug = prefs.NewMethod();
  const bool inclusionList = prefs.BuildInclusionList();
  const bool all = parts == RowParts::All;
  const auto molecules = moleculesOf(planned, drug, all);
  const auto& transitions = planned.transitions;
  const auto& origins = planned.origins;
  const int64_t perMethod = prefs.MaxMRM() > 0 ? prefs.MaxMRM() : 1;
  const auto& options = planned.options;
  // Molecules kept together leave the list's order: each row's method comes from the plan.
  const std::vector<int32_t> methodOf = !inclusionList && options.keepMoleculesTogether
                                            ? plan.methodOfEach()
                                            : std::vector<int32_t>();
  // The charges are known when the run was told them (or an adduct that has them).
  const bool chargesKnown = options.polarity || options.adduct || options.charge != kAssumedCharge ||
                            options.productCharge != kAssumedCharge;
  // A row's id is its molecule's id and a tag of what it measures; as molecule ids are unique and
  // no tag ends another's, ids repeat only within one molecule and tag (an IDA list offers a
  // metabolite twice), so a count per molecule and tag keeps them unique without holding them.
  constexpr std::size_t kTags = 2 + 2 * kFragmentSlots;  // CL, P, then F1, F1_NL, F2, ...
  std::vector<uint32_t> tagUses;
  if (all) tagUses.assign(molecules.size() * kTags, 0);
  // What many rows share is made once: a molecule's transformation text, a slot's fragment
  // text, a method's name (rows come in runs of one method).
  std::vector<std::string> transformationTexts(all ? molecules.size() : 0);
  for (std::size_t m = 0; m < transformationTexts.size(); ++m) transformationTexts[m] = transformationText(molecules[m]);
  // A run without the drug's structure has no reasons: no row asks for one.
  const bool reasons = !planned.productReasons.empty() ||
                       std::any_of(planned.offsets.rows.begin(), planned.offsets.rows.end(),
                                   [](const auto& r) { return r.judgement.has_value(); });
  std::array<std::string, kFragmentSlots> fragmentTexts;
  for (int32_t slot = 0; slot < kFragmentSlots; ++slot) fragmentTexts[static_cast<std::size_t>(slot)] = fragmentText(slot);
  const auto fragmentOf = [&](int32_t slot) {
    return slot < kFragmentSlots ? fragmentTexts[static_cast<std::size_t>(slot)] : fragmentText(slot);
  };
  std::size_t conjugates = 0;  // conjugate-loss rows named so far
  int64_t namedMethod = -1;
  std::size_t rowMolecule = molecules.size();
  // One row object for all: its strings keep their room from row to row.
  TransitionRow row;
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    // The host refuses an inclusion entry below m/z 0 and the method goes without it: the list
    // holds what is saved.
    if (inclusionList && transitions[i].Q1 < 0) continue;
    row.transition = transitions[i];
    row.origin = i < origins.size() ? origins[i] : TransitionOrigin{};
    const int64_t method = inclusionList ? 0
                           : i < methodOf.size() ? methodOf[i]
                                                 : static_cast<int64_t>(i) / perMethod;
    // The row keeps what it shares with the one before (its method, and in an MRM list a
    // metabolite's shifted and unchanged fragment stand together): copied only when it changes.
    if (method != namedMethod) {
      row.method = methodName(prefs, method);
      namedMethod = method;
    }
    const bool parent = row.origin.source == TransitionSource::Parent;
    const auto k = static_cast<std::size_t>(row.origin.offsetIndex + 1);
    const std::size_t molecule = !parent && k < molecules.size() ? k : 0;
    if (molecule != rowMolecule) {
      row.molecule = molecules[molecule];
      rowMolecule = molecule;
    }

    const bool conjugate = row.origin.source == TransitionSource::ConjugateLoss;
    row.formula.reset();
    row.adduct.reset();
    if (options.parentFormula) {
      const auto& formulas = planned.formulas;
      row.formula = !parent && row.origin.offsetIndex >= 0 && k - 1 < formulas.size() ? formulas[k - 1].text()
                                                                                      : options.parentFormula->text();
      if (options.adduct) row.adduct = options.adduct->notation();
    }
    row.charge.reset();
    row.productCharge.reset();
    if (chargesKnown) {
      row.charge = options.charge;
      // The conjugate's loss leaves the precursor's charge on the parent; an IDA entry is its precursor.
      row.productCharge = conjugate || inclusionList ? options.charge : options.productCharge;
    }
    if (reasons) row.reason = parent ? std::string() : planned.reasonOf(row.origin);

    const int32_t slot = row.origin.fragmentSlot;
    const bool shifted = row.origin.source == TransitionSource::CommonNeutralLoss;
    if (slot >= 0)
      row.productName = fragmentOf(slot);
    else if (conjugate && conjugates < planned.conjugateProducts.size())
      row.productName = planned.conjugateProducts[conjugates++];
    else
      row.productName = "parent";
    if (shifted) row.productName.append(" + ").append(row.molecule.transformation);
    row.id.clear();
    row.note.clear();
    if (!all) {
      visit(row);
      continue;
    }
    row.id.assign(row.molecule.id).append(1, '_');
    if (conjugate)
      row.id += "CL";
    else if (slot < 0)
      row.id += 'P';
    else
      row.id.append(1, 'F').append(std::to_string(slot + 1));
    if (shifted) row.id += "_NL";
    const std::size_t tag = conjugate ? 0 : slot < 0 ? 1 : 2 + 2 * static_cast<std::size_t>(slot) + (shifted ? 1 : 0);
    if (tag < kTags) {
      if (const uint32_t uses = ++tagUses[molecule * kTags + tag]; uses > 1) row.id.append(1, '_').append(std::to_string(uses));
    }

    const std::string& moleculeText = transformationTexts[molecule];
    if (conjugate)
      row.note.append("conjugate loss; ").append(moleculeText);
    else if (slot < 0)
      row.note = row.molecule.isParent() ? std::string_view("parent") : std::string_view(moleculeText);
    else if (parent)
      row.note.append("parent; ").append(fragmentOf(slot));
    else
      row.note.append(shifted ? "common neutral loss of " : "common ").append(fragmentOf(slot)).append("; ").append(moleculeText);
    visit(row);
  }
}

TransitionList DescribeTransitions(const PlannedTransitions& planned, const MethodPlan& plan, const MProcPrefs& prefs,
                                   std::optional<double> declusteringPotential) {
  TransitionList list;
  list.name = prefs.NewMethod();
  list.inclusionList = prefs.BuildInclusionList();
  list.declusteringPotential = declusteringPotential;
  list.rows.reserve(planned.transitions.size());
  ForEachTransition(planned, plan, prefs, [&list](const TransitionRow& row) { list.rows.push_back(row); });
  return list;
}

TransitionRow PrecursorTarget(const TransitionRow& row) {
  TransitionRow target = row;
  target.transition.Q3 = target.transition.Q1;
  target.transition.CE = 0;
  target.productName = "precursor";
  target.id = PrecursorId(row) + "_precursor";
  target.productCharge = target.charge;
  target.note = moleculeNote(row.molecule);
  return target;
}

std::vector<TransitionRow> Targets(const TransitionList& list) {
  if (!list.inclusionList) return list.rows;
  std::vector<TransitionRow> targets;
  std::set<std::string> seen;
  for (const auto& row : list.rows)
    if (seen.insert(PrecursorId(row)).second) targets.push_back(PrecursorTarget(row));
  return targets;
}

std::vector<std::pair<std::string, int32_t>> PlannedMethods(const PlannedTransitions& planned, const MethodPlan& plan,
                                                             const MProcPrefs& prefs) {
  const auto n = static_cast<int64_t>(planned.transitions.size());
  if (prefs.BuildInclusionList()) return {{methodName(prefs, 0), static_cast<int32_t>(n)}};
  std::vector<std::pair<std::string, int32_t>> methods;
  if (planned.options.keepMoleculesTogether) {
    for (std::size_t j = 0; j < plan.methods(); ++j)
      methods.emplace_back(methodName(prefs, static_cast<int64_t>(j)), static_cast<int32_t>(plan.count(j)));
    return methods;
  }
  const int64_t m = prefs.MaxMRM() > 0 ? prefs.MaxMRM() : 1;
  for (int64_t first = 0, j = 0; first < n; first += m, ++j)
    methods.emplace_back(methodName(prefs, j), static_cast<int32_t>(std::min(m, n - first)));
  return methods;
}

}  // namespace orvalis
