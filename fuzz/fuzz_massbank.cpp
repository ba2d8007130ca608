// Arbitrary bytes as a MassBank record: a refusal or spectra with finite, positive peaks, and a choice of
// fragments from them that keeps its rules.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SpectrumChecks.h"
#include "platform/Error.h"
#include "spectra/MassBankRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    fuzz::checkSpectra(spectra::readMassBank(text, "input"));
  } catch (const platform::Error&) {
  }
  return 0;
}
