#include "OptionValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>

#include <CLI/CLI.hpp>

#include "platform/Error.h"
#include "platform/Unicode.h"

namespace orvalis_mrm {

namespace {

// The bytes of the character that starts `text` when it is well-formed and of the kind, else 0.
std::size_t firstCharOfKind(std::string_view text, bool (*kind)(char32_t) noexcept) {
  if (text.empty()) return 0;
  const platform::Utf8Char c = platform::utf8CharAt(text, 0);
  return c.valid && kind(c.code) ? c.length : 0;
}

// The length of the control character that starts `text`, 0 for none.
std::size_t controlAt(std::string_view text) { return firstCharOfKind(text, platform::isControlCharacter); }

}  // namespace

std::size_t leadingBlank(std::string_view text) { return firstCharOfKind(text, platform::isBlankCharacter); }

std::size_t trailingBlank(std::string_view text) {
  if (text.empty()) return 0;
  const platform::Utf8Char c = platform::lastUtf8Char(text);
  return c.valid && platform::isBlankCharacter(c.code) ? c.length : 0;
}

bool blankEnds(std::string_view text) { return leadingBlank(text) != 0 || trailingBlank(text) != 0; }

bool holdsControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (controlAt(text.substr(i)) != 0) return true;
  return false;
}

bool onlyBlanks(std::string_view text) {
  while (const std::size_t n = leadingBlank(text)) text.remove_prefix(n);
  return text.empty();
}

std::string shownValue(std::string_view text) {
  const bool quoted = text.empty() || blankEnds(text) || holdsControlCharacter(text);
  return quoted ? quotedValue(text) : std::string(text);
}

std::string quotedValue(std::string_view text) {
  // A control character is written as its escape, so that the message stays one line.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t control = controlAt(text.substr(i));
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (control != 0) {
      for (std::size_t k = 0; k < control; ++k) {
        const auto u = static_cast<unsigned char>(text[i + k]);
        out += std::string("\\x") + kHex[u >> 4] + kHex[u & 0xF];
      }
      i += control;
      continue;
    } else out += c;
    ++i;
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
