#pragma once
// Mascot generic format: "BEGIN IONS" ... "END IONS" blocks of KEY=value lines and peak lines.

#include <string>
#include <string_view>
#include <vector>

#include "spectra/Spectrum.h"

namespace spectra {

/// The spectra of an MGF file, in order. PEPMASS is the precursor m/z, the sign of CHARGE (or
/// IONMODE) the polarity, MSLEVEL the level (2 where unstated), COLLISION_ENERGY the energy, TITLE
/// the name ("spectrum N" without one). Parameters before the first block hold for every block.
/// @throw platform::Error (InvalidArgument) naming `file` and the line: a peak line that is no
/// m/z and intensity, a block without its END IONS, a parameter that cannot be read.
std::vector<Spectrum> readMgf(std::string_view text, const std::string& file);

/// Whether `text` looks like MGF: its first line that is no comment or blank begins a block or
/// sets a parameter.
bool looksLikeMgf(std::string_view text);

}  // namespace spectra
