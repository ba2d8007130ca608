#include "spectra/Spectrum.h"

#include <algorithm>
#include <cctype>

#include "spectra/TextFields.h"

namespace spectra {

CollisionEnergy parseCollisionEnergy(std::string_view text) {
  CollisionEnergy energy;
  energy.text = std::string(text::trimmed(text));
  const auto lead = text::leadingNumber(energy.text);
  if (!lead) return energy;
  // A digit after the number means a range or a list of energies ("10-30 eV", "20, 40"): no one energy.
  const auto rest = lead->second;
  if (std::any_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c); })) return energy;
  energy.value = lead->first;
  energy.scale = std::string(rest);
  return energy;
}

const char* polarityName(Polarity polarity) noexcept {
  switch (polarity) {
    case Polarity::Positive: return "positive";
    case Polarity::Negative: return "negative";
    case Polarity::Unknown: break;
  }
  return "unknown";
}

}  // namespace spectra
