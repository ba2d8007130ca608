#include "spectra/SpectrumFiles.h"

#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "spectra/MassBankRecord.h"
#include "spectra/MgfFile.h"
#include "spectra/MspFile.h"

namespace spectra {

std::vector<Spectrum> readSpectra(const std::string& path) {
  const std::string bytes = platform::readRegularFile(path, kMaxTextSpectrumBytes);
  if (looksLikeMassBank(bytes)) return readMassBank(bytes, path);
  if (looksLikeMsp(bytes)) return readMsp(bytes, path);
  if (looksLikeMgf(bytes)) return readMgf(bytes, path);
  throw platform::makeError(platform::Failure::InvalidArgument,
                            path + ": not a spectrum file of a kind read here (MassBank record, MSP, MGF)");
}

}  // namespace spectra
