#include "chemistry/Elements.h"

#include <array>
#include <cmath>

namespace chemistry {
namespace {

struct Element {
  const char* symbol;
  double monoisotopic;  ///< u, most abundant isotope; longest-lived isotope when none is stable
  double average;       ///< standard atomic weight; 0 when none is defined (the isotope mass is used)
};

// Monoisotopic masses: AME2020 atomic masses (Wang et al., Chinese Physics C 45, 2021), of the
// most abundant isotope by the IUPAC CIAAW isotopic abundances of 2021. Elements without a stable
// isotope take their longest-lived isotope (Tc: 98Tc by convention; the superheavy masses are
// AME2020's extrapolated values). Average masses: IUPAC CIAAW standard atomic weights 2021, the
// conventional value where the weight is an interval.
constexpr std::array<Element, kElementCount> kElements{{
    {"H", 1.00782503223, 1.008},          {"He", 4.00260325413, 4.002602},
    {"Li", 7.0160034366, 6.94},           {"Be", 9.012183065, 9.0121831},
    {"B", 11.00930536, 10.81},            {"C", 12.0, 12.011},
    {"N", 14.00307400443, 14.007},        {"O", 15.99491461957, 15.999},
    {"F", 18.99840316273, 18.998403162},  {"Ne", 19.9924401762, 20.1797},
    {"Na", 22.989769282, 22.98976928},    {"Mg", 23.985041697, 24.305},
    {"Al", 26.98153853, 26.9815384},      {"Si", 27.97692653465, 28.085},
    {"P", 30.97376199842, 30.973761998},  {"S", 31.9720711744, 32.06},
    {"Cl", 34.968852682, 35.45},          {"Ar", 39.9623831237, 39.95},
    {"K", 38.9637064864, 39.0983},        {"Ca", 39.962590863, 40.078},
    {"Sc", 44.95590828, 44.955907},       {"Ti", 47.94794198, 47.867},
    {"V", 50.94395704, 50.9415},          {"Cr", 51.94050623, 51.9961},
    {"Mn", 54.93804391, 54.938043},       {"Fe", 55.93493633, 55.845},
    {"Co", 58.93319429, 58.933194},       {"Ni", 57.93534241, 58.6934},
    {"Cu", 62.92959772, 63.546},          {"Zn", 63.92914201, 65.38},
    {"Ga", 68.9255735, 69.723},           {"Ge", 73.921177761, 72.630},
    {"As", 74.92159457, 74.921595},       {"Se", 79.9165218, 78.971},
    {"Br", 78.9183376, 79.904},           {"Kr", 83.9114977282, 83.798},
    {"Rb", 84.9117897379, 85.4678},       {"Sr", 87.9056125, 87.62},
    {"Y", 88.9058403, 88.905838},         {"Zr", 89.9046977, 91.222},
    {"Nb", 92.9063730, 92.90637},         {"Mo", 97.90540482, 95.95},
    {"Tc", 97.9072124, 0},                {"Ru", 101.9043441, 101.07},
    {"Rh", 102.9054980, 102.90549},       {"Pd", 105.9034804, 106.42},
    {"Ag", 106.9050916, 107.8682},        {"Cd", 113.90336509, 112.414},
    {"In", 114.903878776, 114.818},       {"Sn", 119.90220163, 118.710},
    {"Sb", 120.9038120, 121.760},         {"Te", 129.906222748, 127.60},
    {"I", 126.9044719, 126.90447},        {"Xe", 131.9041550856, 131.293},
    {"Cs", 132.9054519610, 132.90545196}, {"Ba", 137.90524700, 137.327},
    {"La", 138.9063563, 138.90547},       {"Ce", 139.9054431, 140.116},
    {"Pr", 140.9076576, 140.90766},       {"Nd", 141.9077290, 144.242},
    {"Pm", 144.9127559, 0},               {"Sm", 151.9197397, 150.36},
    {"Eu", 152.9212380, 151.964},         {"Gd", 157.9241123, 157.249},
    {"Tb", 158.9253547, 158.925354},      {"Dy", 163.9291819, 162.500},
    {"Ho", 164.9303288, 164.930329},      {"Er", 165.9302995, 167.259},
    {"Tm", 168.9342179, 168.934219},      {"Yb", 173.9388664, 173.045},
    {"Lu", 174.9407752, 174.96669},       {"Hf", 179.9465570, 178.486},
    {"Ta", 180.9479958, 180.94788},       {"W", 183.95093092, 183.84},
    {"Re", 186.9557501, 186.207},         {"Os", 191.9614770, 190.23},
    {"Ir", 192.9629216, 192.217},         {"Pt", 194.9647917, 195.084},
    {"Au", 196.96656879, 196.966570},     {"Hg", 201.97064340, 200.592},
    {"Tl", 204.9744278, 204.38},          {"Pb", 207.9766525, 207.2},
    {"Bi", 208.9803991, 208.98040},       {"Po", 208.9824308, 0},
    {"At", 209.9871479, 0},               {"Rn", 222.0175782, 0},
    {"Fr", 223.0197360, 0},               {"Ra", 226.0254103, 0},
    {"Ac", 227.0277523, 0},               {"Th", 232.0380558, 232.0377},
    {"Pa", 231.0358842, 231.03588},       {"U", 238.0507884, 238.02891},
    {"Np", 237.0481736, 0},               {"Pu", 244.0642053, 0},
    {"Am", 243.0613813, 0},               {"Cm", 247.0703541, 0},
    {"Bk", 247.0703073, 0},               {"Cf", 251.0795886, 0},
    {"Es", 252.082980, 0},                {"Fm", 257.0951061, 0},
    {"Md", 258.0984315, 0},               {"No", 259.10103, 0},
    {"Lr", 266.11983, 0},                 {"Rf", 267.12179, 0},
    {"Db", 268.12567, 0},                 {"Sg", 269.12863, 0},
    {"Bh", 270.13336, 0},                 {"Hs", 269.13375, 0},
    {"Mt", 278.15631, 0},                 {"Ds", 281.16451, 0},
    {"Rg", 282.16912, 0},                 {"Cn", 285.17712, 0},
    {"Nh", 286.18221, 0},                 {"Fl", 289.19042, 0},
    {"Mc", 290.19598, 0},                 {"Lv", 293.20449, 0},
    {"Ts", 294.21046, 0},                 {"Og", 294.21392, 0},
}};

constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Symbol lookup without a search: [upper][0 for none, else lower - 'a' + 1] -> atomic number.
struct SymbolTable {
  std::array<std::array<uint8_t, 27>, 26> number{};
  constexpr SymbolTable() {
    for (int z = 1; z <= kElementCount; ++z) {
      const char* s = kElements[z - 1].symbol;
      number[s[0] - 'A'][s[1] ? s[1] - 'a' + 1 : 0] = static_cast<uint8_t>(z);
    }
  }
};
constexpr SymbolTable kSymbols;

constexpr uint32_t kMaxCount = 2147483647;

struct TermSink;
bool countsWithinLimit(std::string_view text);

// One grammar for both the mass and the term list. The sink receives open(), close(multiplier)
// and element(number, count); parse() returns false on the first fault. No element may count
// more than kMaxCount atoms, however the count is reached (through multipliers of enclosing
// groups, or by adding up): the atoms of each level are added up as the text is read, and only
// a formula whose atoms together pass the limit has its elements counted one by one.
template <class Sink>
bool parse(std::string_view text, Sink& sink, bool checkCounts = true) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  int depth = 0;
  auto readCount = [&](uint32_t& count) {
    if (i >= n || !isDigit(text[i])) {
      count = 1;
      return true;
    }
    uint64_t value = 0;
    while (i < n && isDigit(text[i])) {
      value = value * 10 + static_cast<uint64_t>(text[i] - '0');
      if (value > kMaxCount) return false;
      ++i;
    }
    count = static_cast<uint32_t>(value);
    return true;
  };
  // Whether each open level has seen a group; depth is bounded, so a fixed array serves. Left
  // uninitialised beyond the top level: each level is set when it opens.
  std::array<bool, kMaxFormulaNesting + 1> seen;
  seen[0] = false;
  std::array<double, kMaxFormulaNesting + 1> atoms;  // set as each level opens, like `seen`
  atoms[0] = 0;
  while (i < n) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (isUpper(c)) {
      int lower = 0;
      ++i;
      if (i < n && isLower(text[i])) lower = text[i++] - 'a' + 1;
      const int z = kSymbols.number[c - 'A'][lower];
      if (z == 0) return false;
      uint32_t count = 1;
      if (!readCount(count)) return false;
      sink.element(z, static_cast<double>(count));
      atoms[depth] += count;
      seen[depth] = true;
    } else if (c == '(') {
      if (depth == kMaxFormulaNesting) return false;
      ++i;
      ++depth;
      seen[depth] = false;
      atoms[depth] = 0;
      sink.open();
    } else if (c == ')') {
      if (depth == 0 || !seen[depth]) return false;
      ++i;
      uint32_t count = 1;
      if (!readCount(count)) return false;
      --depth;
      sink.close(static_cast<double>(count));
      atoms[depth] += atoms[depth + 1] * count;
      seen[depth] = true;
    } else {
      return false;  // a digit after a blank, a lower-case letter, any other character
    }
  }
  if (depth != 0 || !seen[0]) return false;
  return !checkCounts || atoms[0] <= kMaxCount || countsWithinLimit(text);
}

struct MassSink {
  explicit MassSink(bool monoisotopic) : mono(monoisotopic) { sums[0] = 0; }
  const bool mono;
  std::array<double, kMaxFormulaNesting + 1> sums;  // set as each level opens
  int top = 0;
  void element(int z, double count) {
    const Element& e = kElements[z - 1];
    sums[top] += count * (mono || e.average == 0 ? e.monoisotopic : e.average);
  }
  void open() { sums[++top] = 0; }
  void close(double multiplier) {
    const double inner = sums[top--] * multiplier;
    sums[top] += inner;
  }
};

struct TermSink {
  std::vector<FormulaTerm>& terms;
  std::array<std::size_t, kMaxFormulaNesting + 1> starts{};
  int top = 0;
  void element(int z, double count) { terms.push_back({z, count}); }
  void open() { starts[++top] = terms.size(); }
  void close(double multiplier) {
    for (std::size_t k = starts[top--]; k < terms.size(); ++k) terms[k].count *= multiplier;
  }
};

// The formula's atoms element by element, each within kMaxCount ("C2000000000H2000000000" is
// a formula, "CC2147483647" is not).
bool countsWithinLimit(std::string_view text) {
  std::vector<FormulaTerm> terms;
  TermSink sink{terms};
  if (!parse(text, sink, false)) return false;
  std::array<double, kElementCount + 1> perElement{};
  for (const FormulaTerm& t : terms) perElement[static_cast<std::size_t>(t.element)] += t.count;
  for (double n : perElement)
    if (!(n <= kMaxCount)) return false;  // also infinity
  return true;
}

}  // namespace

int elementNumber(std::string_view symbol) noexcept {
  if (symbol.empty() || symbol.size() > 2 || !isUpper(symbol[0])) return 0;
  if (symbol.size() == 2 && !isLower(symbol[1])) return 0;
  return kSymbols.number[symbol[0] - 'A'][symbol.size() == 2 ? symbol[1] - 'a' + 1 : 0];
}

std::string_view elementSymbol(int atomicNumber) noexcept {
  if (atomicNumber < 1 || atomicNumber > kElementCount) return {};
  return kElements[atomicNumber - 1].symbol;
}

double elementMass(int atomicNumber, MassKind kind) noexcept {
  if (atomicNumber < 1 || atomicNumber > kElementCount) return 0;
  const Element& e = kElements[atomicNumber - 1];
  return (kind == MassKind::Monoisotopic || e.average == 0) ? e.monoisotopic : e.average;
}

double formulaMass(std::string_view formula, MassKind kind) noexcept {
  MassSink sink(kind == MassKind::Monoisotopic);
  if (!parse(formula, sink)) return 0;
  return std::isfinite(sink.sums[0]) ? sink.sums[0] : 0;
}

bool formulaTerms(std::string_view formula, std::vector<FormulaTerm>& terms) {
  terms.clear();
  TermSink sink{terms};
  return parse(formula, sink);
}

std::string_view unknownElementSymbol(std::string_view formula) noexcept {
  for (std::size_t i = 0; i < formula.size(); ++i) {
    if (!isUpper(formula[i])) continue;
    const std::size_t length = i + 1 < formula.size() && isLower(formula[i + 1]) ? 2 : 1;
    const int lower = length == 2 ? formula[i + 1] - 'a' + 1 : 0;
    if (kSymbols.number[formula[i] - 'A'][lower] == 0) return formula.substr(i, length);
  }
  return {};
}

}  // namespace chemistry
