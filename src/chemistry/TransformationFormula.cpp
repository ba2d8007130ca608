#include "chemistry/TransformationFormula.h"

#include <charconv>

#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/LocaleNumbers.h"

namespace chemistry {
namespace {

// The blanks a multiplier's number passes over.
constexpr std::string_view kBlanks = " \t\r\n";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

int32_t TransformationPart::times() const {
  const int32_t n = multiplied ? platform::roundToInt16(platform::leadingNumber(multiplier)) : (negated ? -1 : 1);
  return subtracted ? -n : n;
}

std::vector<TransformationPart> transformationParts(std::string_view text) {
  std::vector<TransformationPart> parts;
  bool subtracted = false;
  std::size_t start = 0;
  for (;;) {
    TransformationPart part;
    part.subtracted = subtracted;
    const std::size_t first = text.find_first_not_of(kBlanks, start);
    const bool ownSign = first != std::string_view::npos && text[first] == '-';
    std::size_t end = text.find_first_of("+-", ownSign ? first + 1 : start);
    if (end == std::string_view::npos) end = text.size();
    part.text = text.substr(start, end - start);
    if (const std::size_t star = part.text.find('*'); star != std::string_view::npos) {
      part.multiplied = true;
      part.multiplier = part.text.substr(0, star);
      part.formula = part.text.substr(star + 1);
    } else {
      part.negated = ownSign;
      part.formula = ownSign ? text.substr(first + 1, end - first - 1) : part.text;
    }
    parts.push_back(part);
    if (end == text.size()) return parts;
    subtracted = text[end] == '-';
    start = end + 1;
  }
}

std::string transformationFormulaProblem(std::string_view text) {
  for (const TransformationPart& part : transformationParts(text)) {
    const std::string named = "the part " + quoted(part.text);
    const bool ownSign = part.negated || trimmed(part.multiplier).starts_with('-');
    if (part.subtracted && ownSign) return named + " follows a \"-\" and has a sign of its own";
    if (part.multiplied) {
      const std::string_view multiplier = trimmed(part.multiplier);
      int16_t value = 0;
      const auto [end, error] = std::from_chars(multiplier.data(), multiplier.data() + multiplier.size(), value);
      if (multiplier.empty() || error != std::errc() || end != multiplier.data() + multiplier.size())
        return named + " has the multiplier " + quoted(part.multiplier) + ", not " + std::string(kWholeMultiplierRule);
      if (trimmed(part.formula).empty()) return named + " has a multiplier but no formula";
    } else if ((part.subtracted || part.negated) && trimmed(part.formula).empty()) {
      return "a \"-\" has no formula after it";
    }
  }
  return {};
}

double transformationMass(std::string_view text, MassKind kind) {
  double total = 0;
  for (const TransformationPart& part : transformationParts(text)) {
    const int32_t times = part.times();
    if (part.formula.empty()) continue;
    const double mass = formulaMass(part.formula, kind);
    if (mass == 0)
      throw platform::Error(platform::number(platform::ScriptFailure::InvalidFormula),
                            "The formula " + std::string(part.formula) + " is not a valid formula.");
    total += times * mass;
  }
  return total;
}

}  // namespace chemistry
