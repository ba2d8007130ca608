#pragma once
// NIST's MSP library text: "Key: value" lines, "Num Peaks: N", then N peaks; a blank line between records.

#include <string>
#include <string_view>
#include <vector>

#include "spectra/Spectrum.h"

namespace spectra {

/// The records of an MSP file, in order. Keys are read without regard to case, blanks and
/// underscores (PrecursorMZ, PRECURSORMZ, Precursor_mz); Ion_mode P/N or Positive/Negative;
/// Spectrum_type MS2 (a record with a precursor and no type is taken for MS2); DB# or, without it,
/// "record N" with its Name names a spectrum. Peaks are pairs of m/z and intensity, several to a
/// line where ';' or ',' parts them, with any quoted annotation left out.
/// @throw platform::Error (InvalidArgument) naming `file` and the line: peaks before Num Peaks,
/// text that is no peak, fewer or more peaks than Num Peaks says.
std::vector<Spectrum> readMsp(std::string_view text, const std::string& file);

/// Whether `text` looks like MSP: its first line that is not blank is a "Name:" line.
bool looksLikeMsp(std::string_view text);

}  // namespace spectra
