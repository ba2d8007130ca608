#include "platform/LocaleNumbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/ErrorTable.h"

namespace platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// A number in the neutral form from_chars reads: sign, digits, '.', digits, exponent.
/// `leadingExponent` is the decimal exponent of the first significant digit, to tell an
/// overflow from an underflow when from_chars reports the value out of range.
struct NeutralNumber {
  std::string text;
  bool negative = false;
  bool allZero = true;
  long long digitsBeforePoint = 0;  // significant digits before the point (leading zeros skipped)
  long long zerosAfterPoint = 0;    // zeros after the point before the first significant digit
  long long exponent = 0;           // written exponent, saturated
};

/// Converts the neutral text; nullopt when the value lies beyond the range of a double.
std::optional<double> convertNeutral(const NeutralNumber& n) {
  if (n.allZero) return n.negative ? -0.0 : 0.0;
  double value = 0;
  const char* first = n.text.data();
  const char* last = first + n.text.size();
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc() && ptr == last && std::isfinite(value)) return value;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of range: decide by the magnitude of the first significant digit.
  long long magnitude = n.digitsBeforePoint > 0 ? n.digitsBeforePoint - 1 : -(n.zerosAfterPoint + 1);
  if (n.exponent + magnitude > 0) return std::nullopt;  // overflow
  return n.negative ? -0.0 : 0.0;                       // underflow: as good as zero
}

void addExponentDigit(long long& exponent, char c) {
  constexpr long long kCap = 1'000'000'000LL;  // far beyond any double exponent
  if (exponent < kCap) exponent = exponent * 10 + (c - '0');
}

/// The separators a text may hold; '\0' where there is none.
struct Separators {
  char decimal;      ///< the locale's decimal separator
  char alternative;  ///< a second decimal separator, or '\0'
  char group;        ///< thousands separator, or '\0' when the form takes none
  bool isDecimal(char c) const { return c == decimal || (alternative != '\0' && c == alternative); }
  bool isGroup(char c) const { return group != '\0' && c == group && !isDecimal(c); }
};

Separators separatorsOf(const NumberLocale& loc, NumberForm form) {
  switch (form) {
    case NumberForm::Typed: return {loc.decimal, '\0', '\0'};
    case NumberForm::Stored: return {loc.decimal, loc.decimal == ',' ? '.' : ',', '\0'};
    case NumberForm::Grouped: break;
  }
  return {loc.decimal, '\0', loc.group};
}

/// Reads the locale form of a number; the whole text must be the number (blanks around it).
std::optional<double> parseLocale(std::string_view s, const Separators& loc) {
  std::size_t i = 0, end = s.size();
  while (i < end && isBlank(s[i])) ++i;
  while (end > i && isBlank(s[end - 1])) --end;
  if (i == end) return std::nullopt;

  NeutralNumber n;
  n.text.reserve(end - i + 2);
  if (s[i] == '+' || s[i] == '-') {
    n.negative = s[i] == '-';
    if (n.negative) n.text.push_back('-');
    ++i;
  }
  bool anyDigit = false;
  bool significant = false;
  // Whole part: digits, group separators only where grouping puts them (one to three digits
  // without a leading zero, then groups of three), so that "445.25" typed in a comma locale, or
  // "1,5" in a point locale, is no number rather than 44525 or 15.
  const std::size_t wholeStart = i;
  std::size_t groupDigits = 0;
  bool grouped = false;
  while (i < end) {
    char c = s[i];
    if (isDigit(c)) {
      n.text.push_back(c);
      anyDigit = true;
      ++groupDigits;
      if (c != '0') significant = true, n.allZero = false;
      if (significant) ++n.digitsBeforePoint;
      ++i;
    } else if (loc.isGroup(c) && anyDigit && i + 1 < end && isDigit(s[i + 1])) {
      const bool firstGroupOk = groupDigits <= 3 && s[wholeStart] != '0';
      if (grouped ? groupDigits != 3 : !firstGroupOk) return std::nullopt;
      grouped = true;
      groupDigits = 0;
      ++i;
    } else {
      break;
    }
  }
  if (grouped && groupDigits != 3) return std::nullopt;
  if (i < end && loc.isDecimal(s[i])) {
    n.text.push_back('.');
    ++i;
    while (i < end && isDigit(s[i])) {
      n.text.push_back(s[i]);
      anyDigit = true;
      if (s[i] != '0') significant = true, n.allZero = false;
      else if (!significant) ++n.zerosAfterPoint;
      ++i;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (i < end && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    n.text.push_back('e');
    bool negativeExponent = false;
    if (i < end && (s[i] == '+' || s[i] == '-')) {
      negativeExponent = s[i] == '-';
      n.text.push_back(s[i]);
      ++i;
    }
    if (i == end || !isDigit(s[i])) return std::nullopt;
    while (i < end && isDigit(s[i])) {
      n.text.push_back(s[i]);
      addExponentDigit(n.exponent, s[i]);
      ++i;
    }
    if (negativeExponent) n.exponent = -n.exponent;
  }
  if (i != end) return std::nullopt;
  return convertNeutral(n);
}

/// Whole number of a double already known to be integral and within `T`.
template <typename T>
T roundToInt(double value) {
  if (std::isnan(value)) throw makeError(Failure::Overflow);
  double down = std::floor(value);
  double rest = value - down;  // exact for doubles
  double rounded = down;
  if (rest > 0.5) rounded = down + 1;
  else if (rest == 0.5) rounded = std::fmod(down, 2.0) == 0 ? down : down + 1;
  if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<T>::max())))
    throw makeError(Failure::Overflow);
  return static_cast<T>(rounded);
}

/// Decimal digits and exponent of a value: value = 0.d1d2d3... * 10^(exponent + 1).
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; empty for zero
  int exponent = 0;    // decimal exponent of the first digit
};

/// Splits to_chars scientific output ("-1.2345e+02") into digits and exponent.
Decimal splitScientific(std::string_view s) {
  Decimal d;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') d.negative = true, ++i;
  while (i < s.size() && s[i] != 'e') {
    if (isDigit(s[i])) d.digits.push_back(s[i]);
    ++i;
  }
  if (i < s.size()) {
    ++i;
    bool neg = s[i] == '-';
    if (s[i] == '+' || s[i] == '-') ++i;
    int e = 0;
    std::from_chars(s.data() + i, s.data() + s.size(), e);
    d.exponent = neg ? -e : e;
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
  return d;
}

std::string nonFinite(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

struct LanguageConventions {
  const char* code;
  char decimal;
  char group;
};

// Languages written with a decimal comma, and the thousands separator each uses.
// A table rather than newlocale + nl_langinfo_l: the C library answers only for locales the
// machine has generated (often just C.UTF-8), and many of its separators are several bytes.
constexpr std::array<LanguageConventions, 46> kCommaLanguages{{
    {"af", ',', ' '}, {"az", ',', '.'}, {"be", ',', ' '}, {"bg", ',', ' '}, {"bs", ',', '.'},
    {"ca", ',', '.'}, {"cs", ',', ' '}, {"da", ',', '.'}, {"de", ',', '.'}, {"el", ',', '.'},
    {"es", ',', '.'}, {"et", ',', ' '}, {"eu", ',', '.'}, {"fi", ',', ' '}, {"fo", ',', '.'},
    {"fr", ',', ' '}, {"gl", ',', '.'}, {"hr", ',', '.'}, {"hu", ',', ' '}, {"hy", ',', ' '},
    {"id", ',', '.'}, {"is", ',', '.'}, {"it", ',', '.'}, {"ka", ',', ' '}, {"kk", ',', ' '},
    {"ky", ',', ' '}, {"lb", ',', '.'}, {"lt", ',', ' '}, {"lv", ',', ' '}, {"mk", ',', '.'},
    {"mn", ',', ' '}, {"nb", ',', ' '}, {"nl", ',', '.'}, {"nn", ',', ' '}, {"no", ',', ' '},
    {"pl", ',', ' '}, {"pt", ',', '.'}, {"ro", ',', '.'}, {"ru", ',', ' '}, {"sk", ',', ' '},
    {"sl", ',', '.'}, {"sq", ',', ' '}, {"sr", ',', '.'}, {"sv", ',', ' '}, {"tr", ',', '.'},
    {"uk", ',', ' '},
}};

struct RegionConventions {
  const char* name;  // language_REGION
  char decimal;
  char group;
};

// Regions whose conventions differ from those of their language.
constexpr std::array<RegionConventions, 12> kRegions{{
    {"de_CH", '.', '\''}, {"de_LI", '.', '\''}, {"it_CH", '.', '\''}, {"pt_PT", ',', ' '},
    {"es_MX", '.', ','},  {"es_US", '.', ','},  {"es_PR", '.', ','},  {"es_DO", '.', ','},
    {"es_GT", '.', ','},  {"es_HN", '.', ','},  {"es_NI", '.', ','},  {"es_PA", '.', ','},
}};

}  // namespace

NumberLocale localeFromName(std::string_view name) {
  // "de_DE.UTF-8@euro": language, then region up to the codeset or modifier.
  std::size_t stop = name.find_first_of(".@");
  std::string_view base = name.substr(0, stop);
  std::string_view language = base.substr(0, base.find('_'));
  for (const auto& r : kRegions)
    if (base == r.name) return {r.decimal, r.group};
  for (const auto& l : kCommaLanguages)
    if (language == l.code) return {l.decimal, l.group};
  return NumberLocale::english();
}

NumberLocale userLocale() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return localeFromName(value);
  }
  return NumberLocale::english();
}

namespace {
NumberLocale& currentLocaleSlot() {
  static NumberLocale locale = userLocale();
  return locale;
}
}  // namespace

const NumberLocale& currentLocale() { return currentLocaleSlot(); }
void setCurrentLocale(const NumberLocale& locale) { currentLocaleSlot() = locale; }

bool isNumber(std::string_view text, const NumberLocale& locale, NumberForm form) {
  return parseLocale(text, separatorsOf(locale, form)).has_value();
}

double localeNumber(std::string_view text, const NumberLocale& locale, NumberForm form) {
  auto value = parseLocale(text, separatorsOf(locale, form));
  if (!value) throw makeError(Failure::TypeMismatch);
  return *value;
}

namespace {

/// The longest number at the start of the text, blanks dropped first; `decimal` and
/// `alternative` ('\0' for none) are the separators taken before the fraction.
double leadingNumberWith(std::string_view text, char decimal, char alternative) {
  // Blanks count nowhere, so they are dropped first; then the longest number at the start.
  NeutralNumber n;
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (!isBlank(c) && c != '\n' && c != '\r') compact.push_back(c);

  std::size_t i = 0, end = compact.size();
  if (i < end && (compact[i] == '+' || compact[i] == '-')) {
    n.negative = compact[i] == '-';
    if (n.negative) n.text.push_back('-');
    ++i;
  }
  bool anyDigit = false, significant = false;
  while (i < end && isDigit(compact[i])) {
    char c = compact[i++];
    n.text.push_back(c);
    anyDigit = true;
    if (c != '0') significant = true, n.allZero = false;
    if (significant) ++n.digitsBeforePoint;
  }
  if (i < end && (compact[i] == decimal || (alternative != '\0' && compact[i] == alternative))) {
    n.text.push_back('.');
    ++i;
    while (i < end && isDigit(compact[i])) {
      char c = compact[i++];
      n.text.push_back(c);
      anyDigit = true;
      if (c != '0') significant = true, n.allZero = false;
      else if (!significant) ++n.zerosAfterPoint;
    }
  }
  if (!anyDigit) return 0.0;
  // An exponent counts only when digits follow it ("1e" is 1).
  if (i < end && (compact[i] == 'e' || compact[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < end && (compact[j] == '+' || compact[j] == '-')) negativeExponent = compact[j++] == '-';
    if (j < end && isDigit(compact[j])) {
      n.text.push_back('e');
      if (negativeExponent) n.text.push_back('-');
      while (j < end && isDigit(compact[j])) {
        n.text.push_back(compact[j]);
        addExponentDigit(n.exponent, compact[j]);
        ++j;
      }
      if (negativeExponent) n.exponent = -n.exponent;
    }
  }
  auto value = convertNeutral(n);
  if (!value) throw makeError(Failure::Overflow);
  return *value;
}

}  // namespace

double leadingNumber(std::string_view text) { return leadingNumberWith(text, '.', '\0'); }

double leadingNumber(std::string_view text, const NumberLocale& locale) {
  return leadingNumberWith(text, locale.decimal, '.');
}

int16_t roundToInt16(double value) { return roundToInt<int16_t>(value); }
int32_t roundToInt32(double value) { return roundToInt<int32_t>(value); }

int16_t localeToInt16(std::string_view text, const NumberLocale& locale, NumberForm form) {
  return roundToInt16(localeNumber(text, locale, form));
}
int32_t localeToInt32(std::string_view text, const NumberLocale& locale, NumberForm form) {
  return roundToInt32(localeNumber(text, locale, form));
}

std::string formatGeneral(double value, const NumberLocale& locale) {
  if (!std::isfinite(value)) return nonFinite(value);
  if (value == 0) return "0";
  // Fifteen significant digits, correctly rounded and independent of the C locale.
  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, 14);
  Decimal d = splitScientific(std::string_view(buf.data(), static_cast<std::size_t>(res.ptr - buf.data())));

  std::string out;
  if (d.negative) out.push_back('-');
  // Exponent form from 1E+15 up and below 1E-04, where the fixed form would need more digits
  // than the fifteen that are kept, or a run of leading zeros.
  constexpr int kLargestFixedExponent = 14;
  constexpr int kSmallestFixedExponent = -4;
  if (d.exponent > kLargestFixedExponent || d.exponent < kSmallestFixedExponent) {
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
      out.push_back(locale.decimal);
      out.append(d.digits, 1);
    }
    out.push_back('E');
    out.push_back(d.exponent < 0 ? '-' : '+');
    int e = std::abs(d.exponent);
    if (e < 10) out.push_back('0');
    out += std::to_string(e);
    return out;
  }
  if (d.exponent < 0) {
    out += '0';
    out.push_back(locale.decimal);
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += d.digits;
    return out;
  }
  std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= whole) {
    out += d.digits;
    out.append(whole - d.digits.size(), '0');
  } else {
    out.append(d.digits, 0, whole);
    out.push_back(locale.decimal);
    out.append(d.digits, whole);
  }
  return out;
}

std::string formatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return nonFinite(value);
  if (decimals < 0) decimals = 0;
  // The shortest decimal that reads back as the value: 2.675 is "2.675", not 2.67499999...
  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  Decimal d = splitScientific(std::string_view(buf.data(), static_cast<std::size_t>(res.ptr - buf.data())));

  // Digits of the result, the last one at 10^-decimals: integer text of value * 10^decimals.
  std::string digits;  // most significant first
  if (!d.digits.empty()) {
    long long keep = static_cast<long long>(d.exponent) + 1 + decimals;  // digits before the cut
    if (keep >= 0) {
      std::size_t k = static_cast<std::size_t>(keep);
      digits = d.digits.substr(0, std::min(k, d.digits.size()));
      if (digits.size() < k) digits.append(k - digits.size(), '0');
      bool roundUp = k < d.digits.size() && d.digits[k] >= '5';
      if (roundUp) {
        std::size_t j = digits.size();
        while (j > 0 && digits[j - 1] == '9') digits[--j] = '0';
        if (j == 0) digits.insert(digits.begin(), '1');
        else ++digits[j - 1];
      }
    }
  }
  bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::size_t dec = static_cast<std::size_t>(decimals);
  if (digits.size() < dec + 1) digits.insert(0, dec + 1 - digits.size(), '0');
  std::string out;
  if (d.negative && !zero) out.push_back('-');
  out.append(digits, 0, digits.size() - dec);
  if (dec > 0) {
    out.push_back('.');
    out.append(digits, digits.size() - dec);
  }
  return out;
}

std::string formatInteger(long long value) { return std::to_string(value); }

}  // namespace platform
