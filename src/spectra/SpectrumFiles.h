#pragma once
// Reading a spectrum file of any kind the program knows, the reader chosen by the file's kind.

#include <cstdint>
#include <string>
#include <vector>

#include "spectra/Spectrum.h"

namespace spectra {

/// The largest plain-text spectrum file read; larger ones are refused before reading.
inline constexpr std::uintmax_t kMaxTextSpectrumBytes = 64u * 1024u * 1024u;

/// The spectra of the file at `path`: a MassBank record, MSP or MGF. The kind is told by the file's content.
/// @throw platform::Error naming the file: it cannot be read, is of no kind known here, or is
/// malformed (with the line).
std::vector<Spectrum> readSpectra(const std::string& path);

}  // namespace spectra
