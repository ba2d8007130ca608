#include "OptionValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>

#include <CLI/CLI.hpp>

#include "platform/Error.h"

namespace orvalis_mrm {

namespace {

bool isControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The UTF-8 blanks beyond ASCII that look like a space: no-break space, the typographic spaces
// U+2000 to U+200A, narrow no-break, medium mathematical and ideographic space.
bool isWideBlank(std::string_view s) {
  if (s == "\xC2\xA0" || s == "\xE2\x80\xAF" || s == "\xE2\x81\x9F" || s == "\xE3\x80\x80") return true;
  return s.size() == 3 && s[0] == '\xE2' && s[1] == '\x80' && static_cast<unsigned char>(s[2]) >= 0x80 &&
         static_cast<unsigned char>(s[2]) <= 0x8A;
}

bool isAsciiBlankByte(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::size_t leadingBlank(std::string_view text) {
  if (text.empty()) return 0;
  if (isAsciiBlankByte(text.front())) return 1;
  // A byte-order mark is invisible at the start of a text.
  if (text.starts_with("\xEF\xBB\xBF")) return 3;
  for (const std::size_t n : {std::size_t{2}, std::size_t{3}})
    if (text.size() >= n && isWideBlank(text.substr(0, n))) return n;
  return 0;
}

std::size_t trailingBlank(std::string_view text) {
  if (text.empty()) return 0;
  if (isAsciiBlankByte(text.back())) return 1;
  for (const std::size_t n : {std::size_t{2}, std::size_t{3}})
    if (text.size() >= n && isWideBlank(text.substr(text.size() - n))) return n;
  return 0;
}

bool blankEnds(std::string_view text) { return leadingBlank(text) != 0 || trailingBlank(text) != 0; }

bool onlyBlanks(std::string_view text) {
  while (const std::size_t n = leadingBlank(text)) text.remove_prefix(n);
  return text.empty();
}

std::string shownValue(std::string_view text) {
  const bool quoted = text.empty() || blankEnds(text) || std::any_of(text.begin(), text.end(), isControlByte);
  return quoted ? quotedValue(text) : std::string(text);
}

std::string quotedValue(std::string_view text) {
  // A control character is written as its escape, so that the message stays one line.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (isControlByte(c)) {
      static constexpr char kHex[] = "0123456789abcdef";
      const auto u = static_cast<unsigned char>(c);
      out += std::string("\\x") + kHex[u >> 4] + kHex[u & 0xF];
    } else out += c;
  }
  return out + "\"";
}

void refuseValue(const std::string& option, const std::string& rule, std::string_view text, std::string_view whole) {
  std::string message = rule + ", not " + shownValue(text);
  if (!whole.empty()) message += " in " + shownValue(whole);
  throw CLI::ValidationError(option, message);
}

std::string typedNumberRule(const std::string& what, const platform::NumberLocale& locale) {
  return what + " is a number (decimal separator \"" + std::string(1, locale.decimal) + "\", no thousands separators)";
}

double typedNumber(const std::string& option, const std::string& what, std::string_view text,
                   const platform::NumberLocale& locale, std::string_view whole) {
  // The field's own reading takes blanks around a number; an option's value has none to lose.
  const bool blanks = !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) != 0 ||
                                        std::isspace(static_cast<unsigned char>(text.back())) != 0);
  if (!blanks && platform::isNumber(text, locale, platform::NumberForm::Typed)) {
    try {
      const double value = platform::localeNumber(text, locale, platform::NumberForm::Typed);
      if (std::isfinite(value)) return value;
    } catch (const platform::Error&) {
      // beyond the range of a double ("1e999"): no number a value can hold
    }
  }
  refuseValue(option, typedNumberRule(what, locale), text, whole);
}

std::optional<int> wholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace orvalis_mrm
