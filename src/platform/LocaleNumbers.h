#pragma once
// Numbers typed by the user or stored in the user's locale, and the fixed formats with a point.
// Every conversion of the system between text and numbers goes through here.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// The number conventions of one locale, passed as a value.
struct NumberLocale {
  char decimal = '.';  ///< decimal separator ("." in English, "," in German)
  char group = ',';    ///< thousands separator ("," in English, "." in German)

  static NumberLocale english() { return {'.', ','}; }
  static NumberLocale german() { return {',', '.'}; }
};

/// The user's locale, read from LC_ALL, then LC_NUMERIC, then LANG (the first one set and
/// non-empty); "C", "POSIX" and unknown names give the English conventions.
NumberLocale userLocale();
/// The locale of a POSIX locale name such as "de_DE.UTF-8"; unknown names give English.
NumberLocale localeFromName(std::string_view name);

/// The locale the program uses: userLocale() read once, unless setCurrentLocale replaced it.
const NumberLocale& currentLocale();
void setCurrentLocale(const NumberLocale& locale);

/// Which separators a number's text may hold.
enum class NumberForm {
  /// The locale's decimal separator and thousands separators only where grouping puts them
  /// ("12.345.678,5" in German; "445.25" is no German number).
  Grouped,
  /// The locale's decimal separator and no thousands separators: what a field takes. A point in
  /// German is then no number at all, so "445.123" cannot turn into 445123.
  Typed,
  /// No thousands separators; a comma or a point as the decimal separator in every locale: what
  /// the settings file holds. Its writer never groups, so either is always a decimal separator,
  /// and a file written in one locale keeps its values when read in another.
  Stored,
};

/// "is a number": optional sign and surrounding blanks, the separators of `form`, an optional
/// exponent. The empty text is not a number.
bool isNumber(std::string_view text, const NumberLocale& locale, NumberForm form = NumberForm::Grouped);

/// "leading number": the number the text begins with, read with a point as decimal separator
/// whatever the locale, blanks ignored; 0 when the text does not begin with a number.
/// @throw Error 6 (overflow) when that number lies beyond the range of a double ("1e400").
double leadingNumber(std::string_view text);
/// The same with the locale's decimal separator or a point ("0,5" is 0.5 in German): for what
/// the user types, where the locale's separator is the natural one.
double leadingNumber(std::string_view text, const NumberLocale& locale);

/// "locale number": text to a 64-bit float in the locale.
/// @throw Error 13 (type mismatch) when isNumber is false.
double localeNumber(std::string_view text, const NumberLocale& locale, NumberForm form = NumberForm::Grouped);

/// Rounds to the nearest whole number, halves to the even neighbour, into 16 / 32 bits.
/// @throw Error 6 (overflow) beyond the type's range (NaN included).
int16_t roundToInt16(double value);
int32_t roundToInt32(double value);

/// Text to a whole number: localeNumber then the rounding above.
/// @throw Error 13 for text that is not a number, Error 6 beyond the range.
int16_t localeToInt16(std::string_view text, const NumberLocale& locale, NumberForm form = NumberForm::Grouped);
int32_t localeToInt32(std::string_view text, const NumberLocale& locale, NumberForm form = NumberForm::Grouped);

/// The general number format: at most 15 significant digits, no trailing zeros, no thousands
/// separators, leading "-" when negative, the locale's decimal separator; exponent form
/// ("1E+20", "1,5E-07") only when very large (>= 1E15) or very small (< 1E-4 but not 0).
std::string formatGeneral(double value, const NumberLocale& locale);

/// A fixed format with a point whatever the locale: formatFixed(16.0312, 1) is "16.0",
/// formatFixed(-15.9949, 3) is "-15.995" (the "0.0" and "0.000" patterns): at least one digit
/// before the point, halves of the shortest decimal form rounded away from zero, and a result
/// that rounds to zero written without a sign ("0.000").
std::string formatFixed(double value, int decimals);

/// Whole number in decimal, "-" when negative.
std::string formatInteger(long long value);

}  // namespace platform
