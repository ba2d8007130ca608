#pragma once
// The MassBank record format: "TAG: value" lines, the peaks under "PK$PEAK:", "//" ending a record.

#include <string>
#include <string_view>
#include <vector>

#include "spectra/Spectrum.h"

namespace spectra {

/// The records of a MassBank file (usually one), in order. The accession names each spectrum; a
/// record's intensities are its "int." column. A record that states PK$NUM_PEAK must hold that many
/// peaks, so that a cut-off file is not read as a short spectrum.
/// @throw platform::Error (InvalidArgument) naming `file`, the line and what is wrong with it.
std::vector<Spectrum> readMassBank(std::string_view text, const std::string& file);

/// Whether `text` looks like a MassBank record (its first line an ACCESSION: tag).
bool looksLikeMassBank(std::string_view text);

}  // namespace spectra
