#include "spectra/SpectrumFiles.h"

#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "spectra/MassBankRecord.h"

namespace spectra {

std::vector<Spectrum> readSpectra(const std::string& path) {
  const std::string bytes = platform::readRegularFile(path, kMaxTextSpectrumBytes);
  if (looksLikeMassBank(bytes)) return readMassBank(bytes, path);
  throw platform::makeError(platform::Failure::InvalidArgument,
                            path + ": not a spectrum file of a kind read here (MassBank record)");
}

}  // namespace spectra
