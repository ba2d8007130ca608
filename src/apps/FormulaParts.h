#pragma once
// A formula typed on a command line, by the transformation table's grammar: parts joined by '+',
// each a chemical formula with an optional multiplier before the first '*' ("2*O", "CH2+-1*H2O").
// The editor's computation rounds a multiplier ("1.5*O" weighs as 2*O) and passes over a part with
// a multiplier but no formula ("2*" weighs 0); the editor keeps that reading, while the command
// lines refuse such a formula rather than print or save a mass nobody wrote. Both programs use it.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace apps {

/// What a multiplier must be, for messages.
inline const std::string kWholeMultiplierRule = "a whole number from -32768 to 32767";

/// Why `formula` cannot be taken as written: "" when every part's multiplier (if any) is digits
/// after an optional '-', within 16 bits, blanks around it aside ("0*O" is 0 exactly), and a
/// formula follows it. Parts without a '*', and what the formulas are, are the calculator's to judge.
inline std::string formulaPartProblem(std::string_view formula) {
  std::size_t start = 0;
  while (start <= formula.size()) {
    const std::size_t plus = formula.find('+', start);
    const std::string_view part = formula.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    start = plus == std::string_view::npos ? formula.size() + 1 : plus + 1;
    const std::size_t star = part.find('*');
    if (star == std::string_view::npos) continue;
    std::string_view multiplier = part.substr(0, star);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!multiplier.empty() && blank(multiplier.front())) multiplier.remove_prefix(1);
    while (!multiplier.empty() && blank(multiplier.back())) multiplier.remove_suffix(1);
    int16_t value = 0;
    const auto [end, error] = std::from_chars(multiplier.data(), multiplier.data() + multiplier.size(), value);
    const std::string named = "the part \"" + std::string(part) + "\"";
    if (multiplier.empty() || error != std::errc() || end != multiplier.data() + multiplier.size())
      return named + " has the multiplier \"" + std::string(part.substr(0, star)) + "\", not " + kWholeMultiplierRule;
    if (part.substr(star + 1).find_first_not_of(" \t") == std::string_view::npos)
      return named + " has a multiplier but no formula";
  }
  return {};
}

}  // namespace apps
