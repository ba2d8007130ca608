#pragma once
// mzML and mzXML, the field's XML formats, read through ProteoWizard: the one room that sees its
// headers (mzdata/ProteoWizardReader.cpp), so that the rest compiles and starts without them.

#include <string>
#include <string_view>
#include <vector>

#include "spectra/Spectrum.h"

namespace spectra {

/// Whether the start of a file is an mzML (indexed or not) or mzXML document.
bool looksLikeMzData(std::string_view head);

/// The spectra of an mzML or mzXML file as ProteoWizard reads them: its native id names each,
/// "ms level", the scan's polarity, the first precursor's selected ion (or its isolation window's
/// target) and its activation's collision energy (eV, or a normalised one in %). Only centroided
/// spectra are read: the points of a profile spectrum are no peaks.
/// @throw platform::Error (InvalidArgument) naming the file (and the spectrum): what ProteoWizard
/// cannot read, a profile spectrum.
std::vector<Spectrum> readMzData(const std::string& path);

/// The same as the loadable module's entry point (linked into programs that load the module).
using MzDataReadFunction = void (*)(const std::string& path, std::vector<Spectrum>& spectra);
/// The entry point's symbol name.
inline constexpr const char* kMzDataReadSymbol = "orv_spectra_read_mzdata";

}  // namespace spectra
