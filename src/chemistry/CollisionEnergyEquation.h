#pragma once
// A linear collision-energy equation, CE = slope x precursor m/z + intercept (the form of
// Skyline's CE regressions), for transitions given without a CE of their own.

#include <optional>
#include <string_view>

namespace chemistry {

/// Decimals a predicted CE keeps.
inline constexpr int kPredictedCeDecimals = 1;

class CollisionEnergyEquation {
 public:
  CollisionEnergyEquation(double slope, double intercept) : m_slope(slope), m_intercept(intercept) {}

  /// "SLOPE,INTERCEPT" with a point as decimal separator whatever the locale ("0.034,3.314",
  /// "0.05,-2"), blanks around either number allowed. nullopt unless both are finite numbers.
  static std::optional<CollisionEnergyEquation> parse(std::string_view text);

  /// slope x mz + intercept, rounded to 0.1 (halves to even).
  double at(double mz) const noexcept;

  double slope() const noexcept { return m_slope; }
  double intercept() const noexcept { return m_intercept; }

 private:
  double m_slope;
  double m_intercept;
};

}  // namespace chemistry
