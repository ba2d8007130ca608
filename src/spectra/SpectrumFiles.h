#pragma once
// Reading a spectrum file of any kind the program knows, the reader chosen by the file's kind.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "spectra/Spectrum.h"

namespace spectra {

/// The largest plain-text spectrum file read; larger ones are refused before reading.
inline constexpr std::uintmax_t kMaxTextSpectrumBytes = 64u * 1024u * 1024u;

/// Reads an mzML or mzXML file: readMzData (MzDataFile.h), linked or from the loaded module.
using MzDataReader = std::function<std::vector<Spectrum>(const std::string& path)>;

/// The spectra of the regular file at `path`: a MassBank record, MSP or MGF, read here, or mzML or
/// mzXML, handed to `mzData`. The kind is told by the file's content.
/// @throw platform::Error naming the file: it cannot be read or is no regular file, is of no kind
/// known here, is mzML/mzXML and `mzData` is empty, or is malformed (with the line).
std::vector<Spectrum> readSpectra(const std::string& path, const MzDataReader& mzData = {});

}  // namespace spectra
