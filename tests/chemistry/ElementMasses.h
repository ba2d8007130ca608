#pragma once
// Monoisotopic element masses (AME2020) and the electron mass (CODATA 2018), written out by hand
// so that the tests' expected masses do not come from the table under test.

namespace chemtest {

inline constexpr double kH = 1.00782503223;
inline constexpr double kC = 12.0;
inline constexpr double kN = 14.00307400443;
inline constexpr double kO = 15.99491461957;
inline constexpr double kNa = 22.989769282;
inline constexpr double kS = 31.9720711744;
inline constexpr double kCl = 34.968852682;
inline constexpr double kK = 38.9637064864;
inline constexpr double kElectron = 0.000548579909065;

/// Diclofenac, C14H11Cl2NO2.
inline constexpr double kDiclofenac = 14 * kC + 11 * kH + 2 * kCl + kN + 2 * kO;

}  // namespace chemtest
