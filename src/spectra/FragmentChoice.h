#pragma once
// The product ions worth a transition, chosen from measured spectra of one precursor.

#include <optional>
#include <string>
#include <vector>

#include "spectra/Spectrum.h"

namespace spectra {

/// How many fragments a choice holds unless asked otherwise: the plug-in's five fragment slots.
inline constexpr int kDefaultFragments = 5;
/// Peaks at or below this m/z are left out: solvent and background ions crowd the low end.
inline constexpr double kMinFragmentMz = 50;
/// A fragment lies at least this far below the precursor m/z: the precursor and its isotopes are no product.
inline constexpr double kMinPrecursorDistance = 2;
/// A fragment reaches at least this share of its spectrum's base peak.
inline constexpr double kMinRelativeIntensity = 0.05;
/// Peaks within this of each other are one ion (up to kPpmAboveMz) ...
inline constexpr double kIonToleranceDa = 0.005;
/// ... and within kIonTolerancePpm above it.
inline constexpr double kPpmAboveMz = 500;
inline constexpr double kIonTolerancePpm = 10;

/// The tolerance within which two peaks at about `mz` are one ion.
double ionTolerance(double mz) noexcept;

/// One chosen product ion.
struct ChosenFragment {
  double mz = 0;                     ///< the ion's m/z in the spectrum where it is most intense
  double relativeIntensity = 0;      ///< its highest share of a spectrum's base peak (0 to 1)
  CollisionEnergy collisionEnergy;   ///< the energy of that spectrum
  std::string file;                  ///< that spectrum's file
  std::string spectrumId;            ///< and its name there
};

/// What the spectra give: their precursor and the chosen ions, most intense first.
struct FragmentChoice {
  double precursorMz = 0;               ///< the precursor of the first spectrum
  std::vector<ChosenFragment> fragments;  ///< at most `top`, at least one
};

/// The `top` most intense ions of the spectra (a collision-energy series of one precursor): peaks
/// above kMinFragmentMz, kMinPrecursorDistance below the precursor and of at least
/// kMinRelativeIntensity of their spectrum's base peak. Peaks of several spectra within
/// ionTolerance are one ion, which counts with its highest relative intensity and takes the m/z and
/// energy of that spectrum (the first given where two are equal).
/// @throw platform::Error (InvalidArgument) naming the file and spectrum: no spectra, a spectrum
/// without a precursor m/z, one of another precursor than the first or of another polarity or MS
/// level than the first that states one, energies
/// on two scales ("20 eV", "35 % (nominal)"), or no peak that passes.
FragmentChoice chooseFragments(const std::vector<Spectrum>& spectra, int top = kDefaultFragments);

}  // namespace spectra
