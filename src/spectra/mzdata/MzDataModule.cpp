// The mzML/mzXML module's entry point (MzDataFile.h).

#include <type_traits>

#include "spectra/MzDataFile.h"

extern "C" __attribute__((visibility("default"))) void orv_spectra_read_mzdata(
    const std::string& path, std::vector<spectra::Spectrum>& spectra) {
  spectra = spectra::readMzData(path);
}

// The program calls it through this type.
static_assert(std::is_same_v<decltype(&orv_spectra_read_mzdata), spectra::MzDataReadFunction>);
