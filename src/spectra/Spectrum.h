#pragma once
// A measured product-ion spectrum as the readers hand it on, whatever the file's format.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spectra {

/// The ion mode a spectrum was measured in.
enum class Polarity { Unknown, Positive, Negative };

/// One centroided peak.
struct Peak {
  double mz = 0;         ///< m/z of the peak
  double intensity = 0;  ///< intensity on the file's own scale (absolute counts or relative)
};

/// A collision energy as the file states it, and as one number where it is one.
struct CollisionEnergy {
  std::string text;              ///< as written ("35 (nominal)", "20 eV", "Ramp 10-30 eV"); empty when none
  std::optional<double> value;   ///< the energy where the text gives one number
  std::string scale;             ///< what follows the number ("eV", "% (nominal)"); empty when unstated
};

/// One spectrum of a file.
struct Spectrum {
  std::string file;                     ///< the file it was read from, for messages
  std::string id;                       ///< the spectrum's name in its file (accession, title, native id)
  std::optional<double> precursorMz;    ///< the isolated precursor's m/z; none for MS1 or where unstated
  Polarity polarity = Polarity::Unknown;  ///< ion mode
  int msLevel = 0;                      ///< 1 for MS1, 2 for MS/MS, ...; 0 when unstated
  CollisionEnergy collisionEnergy;      ///< the fragmenting energy
  std::string precursorType;            ///< the precursor's ion form ("[M+H]+"); empty when unstated
  std::vector<Peak> peaks;              ///< the peaks in the file's order
};

/// The text of a collision energy split into its number and its scale: "35 % (nominal)" ->
/// 35, "% (nominal)"; "Ramp 10-30 eV" keeps no number (a ramp is no one energy).
CollisionEnergy parseCollisionEnergy(std::string_view text);

/// "positive", "negative" or "unknown", for messages.
const char* polarityName(Polarity polarity) noexcept;

}  // namespace spectra
