#include "spectra/SpectrumFiles.h"

#include <filesystem>
#include <fstream>

#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "spectra/MassBankRecord.h"
#include "spectra/MgfFile.h"
#include "spectra/MspFile.h"
#include "spectra/MzDataFile.h"

namespace spectra {

namespace {

/// Enough of a file's start to tell an XML document's root element.
constexpr std::size_t kHeadBytes = 4096;

std::vector<Spectrum> readXml(const std::string& path, const MzDataReader& mzData) {
  if (!mzData)
    throw platform::makeError(platform::Failure::InvalidArgument,
                              path + ": mzML and mzXML are read through ProteoWizard, which this program does not offer");
  return mzData(path);
}

}  // namespace

std::vector<Spectrum> readSpectra(const std::string& path, const MzDataReader& mzData) {
  // An LC run's mzML is often larger than any text library: only its start is looked at here.
  std::error_code ec;
  if (platform::fileLength(path) > kMaxTextSpectrumBytes && std::filesystem::is_regular_file(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    std::string head(kHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (looksLikeMzData(head)) return readXml(path, mzData);
  }
  // Refuses what is no regular file before reading it, and a text file above the limit.
  const std::string bytes = platform::readRegularFile(path, kMaxTextSpectrumBytes);
  if (looksLikeMassBank(bytes)) return readMassBank(bytes, path);
  if (looksLikeMzData(bytes)) return readXml(path, mzData);
  if (looksLikeMsp(bytes)) return readMsp(bytes, path);
  if (looksLikeMgf(bytes)) return readMgf(bytes, path);
  throw platform::makeError(platform::Failure::InvalidArgument,
                            path + ": not a spectrum file of a kind read here (MassBank record, MSP, MGF, mzML, mzXML)");
}

bool looksLikeMzData(std::string_view head) {
  // The root element after the XML declaration, comments and blanks.
  std::size_t at = head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (at < head.size()) {
    at = head.find('<', at);
    if (at == std::string_view::npos) return false;
    const auto rest = head.substr(at + 1);
    if (rest.starts_with("?") || rest.starts_with("!")) {
      at = head.find('>', at);
      if (at == std::string_view::npos) return false;
      continue;
    }
    for (std::string_view root : {"indexedmzML", "mzML", "mzXML"})
      if (rest.starts_with(root) && rest.size() > root.size() &&
          (rest[root.size()] == ' ' || rest[root.size()] == '>' || rest[root.size()] == '\n' ||
           rest[root.size()] == '\r' || rest[root.size()] == '\t'))
        return true;
    return false;
  }
  return false;
}

}  // namespace spectra
