#include "chemistry/CollisionEnergyEquation.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/LocaleNumbers.h"

namespace chemistry {
namespace {

// A number with a point and no thousands separators: the comma separates the two numbers.
std::optional<double> plainNumber(std::string_view text) {
  if (text.find(',') != std::string_view::npos) return std::nullopt;
  const auto english = platform::NumberLocale::english();
  if (!platform::isNumber(text, english)) return std::nullopt;
  try {
    const double v = platform::localeNumber(text, english);
    if (std::isfinite(v)) return v;
  } catch (const platform::Error&) {
    // beyond the range of a double
  }
  return std::nullopt;
}

}  // namespace

std::optional<CollisionEnergyEquation> CollisionEnergyEquation::parse(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto slope = plainNumber(text.substr(0, comma));
  const auto intercept = plainNumber(text.substr(comma + 1));
  if (!slope || !intercept) return std::nullopt;
  return CollisionEnergyEquation(*slope, *intercept);
}

double CollisionEnergyEquation::at(double mz) const noexcept {
  const double scale = std::pow(10.0, kPredictedCeDecimals);
  return std::nearbyint((m_slope * mz + m_intercept) * scale) / scale;
}

}  // namespace chemistry
