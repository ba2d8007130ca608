#pragma once
// The values of orvalis-mrm's options read as the run needs them: a value that is no number of
// the kind its option takes (no number, a fraction for a whole number, out of range, trailing
// text, empty) is a usage error naming the option and the text given, never a dialog message.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/LocaleNumbers.h"

namespace orvalis_mrm {

/// The highest m/z a parent or fragment may have. No starter states a mass range of its own,
/// and a small molecule's singly charged ion lies far below this, the upper end of a triple
/// quadrupole's Q1 and Q3 for small molecules: a larger value is a slip of the keyboard (1e300,
/// 44525 for 445.25), which would make every offset vanish in the m/z written.
inline constexpr double kMaxMz = 2000;

/// The bytes of the blank that `text` starts (ends) with, 0 for none: a character that looks
/// like a space or like nothing (platform::isBlankCharacter), which a byte-wise test misses.
std::size_t leadingBlank(std::string_view text);
std::size_t trailingBlank(std::string_view text);
/// Whether `text` starts or ends with a blank; whether it is empty or holds nothing else.
bool blankEnds(std::string_view text);
bool onlyBlanks(std::string_view text);
/// `text` holds a control character: an ASCII or C1 one, or a line or paragraph separator.
bool holdsControlCharacter(std::string_view text);

/// The text as a message shows it: as given, or in double quotes when it is empty or has blanks
/// at either end ("", " 2").
std::string shownValue(std::string_view text);
/// The text in double quotes, control characters as escapes ("Run .dam").
std::string quotedValue(std::string_view text);

/// A refusal of `text` given to `option`: "OPTION: RULE, not TEXT" (and " in WHOLE" when the text
/// is a part of the option's value), exit status 2.
[[noreturn]] void refuseValue(const std::string& option, const std::string& rule, std::string_view text,
                              std::string_view whole = {});

/// "a number (decimal separator \".\", no thousands separators)": how a typed number is written.
std::string typedNumberRule(const std::string& what, const platform::NumberLocale& locale);

/// `text` as a typed number of the locale (its decimal separator, no thousands separators,
/// finite). @throw CLI::ValidationError as refuseValue, naming `what` ("a dwell time").
double typedNumber(const std::string& option, const std::string& what, std::string_view text,
                   const platform::NumberLocale& locale, std::string_view whole = {});

/// `text` as a whole number in decimal digits, with an optional sign: nullopt for "1.5", "1e2",
/// " 2", "0x2", "", or beyond 32 bits.
std::optional<int> wholeNumber(std::string_view text);

}  // namespace orvalis_mrm
