#include "spectra/MassBankRecord.h"

#include <optional>

#include "spectra/TextFields.h"

namespace spectra {

namespace {

constexpr std::string_view kAccession = "ACCESSION:";
constexpr std::string_view kMassSpectrometry = "AC$MASS_SPECTROMETRY:";
constexpr std::string_view kFocusedIon = "MS$FOCUSED_ION:";
constexpr std::string_view kNumPeak = "PK$NUM_PEAK:";
constexpr std::string_view kPeak = "PK$PEAK:";
constexpr std::string_view kRecordEnd = "//";

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

/// "MS_TYPE MS2" -> {"MS_TYPE", "MS2"}: a subtag, a blank, its value.
std::pair<std::string_view, std::string_view> subtag(std::string_view value) {
  value = text::trimmed(value);
  const auto blank = value.find_first_of(" \t");
  if (blank == std::string_view::npos) return {value, {}};
  return {value.substr(0, blank), text::trimmed(value.substr(blank))};
}

/// One record being read, with what it needs to check itself at its end.
struct RecordReader {
  const std::string& file;
  Spectrum spectrum;
  std::optional<std::size_t> declaredPeaks;
  int firstLine = 0;
  bool inPeaks = false;
  bool any = false;  // a non-blank line seen

  void header(std::string_view line, int lineNumber) {
    if (startsWith(line, kAccession)) {
      spectrum.id = std::string(text::trimmed(line.substr(kAccession.size())));
    } else if (startsWith(line, kMassSpectrometry)) {
      const auto [tag, value] = subtag(line.substr(kMassSpectrometry.size()));
      if (tag == "MS_TYPE") {
        if (const auto level = text::msTypeLevel(value)) spectrum.msLevel = *level;
        else
          throw text::fileError(file, lineNumber, "MS_TYPE \"" + std::string(value) + "\" is no MS level");
      } else if (tag == "ION_MODE") {
        spectrum.polarity = text::sameText(value, "POSITIVE")   ? Polarity::Positive
                            : text::sameText(value, "NEGATIVE") ? Polarity::Negative
                                                                : Polarity::Unknown;
      } else if (tag == "COLLISION_ENERGY") {
        spectrum.collisionEnergy = parseCollisionEnergy(value);
      }
    } else if (startsWith(line, kFocusedIon)) {
      const auto [tag, value] = subtag(line.substr(kFocusedIon.size()));
      if (tag == "PRECURSOR_M/Z") {
        // Some records list several isolated ions ("305.1/307.1"): no single precursor then.
        const auto mz = text::number(value);
        if (mz && *mz > 0) spectrum.precursorMz = mz;
      } else if (tag == "PRECURSOR_TYPE") {
        spectrum.precursorType = std::string(value);
      }
    } else if (startsWith(line, kNumPeak)) {
      const auto count = text::number(line.substr(kNumPeak.size()));
      if (!count || *count < 0 || *count != static_cast<double>(static_cast<std::size_t>(*count)))
        throw text::fileError(file, lineNumber, "PK$NUM_PEAK is no count of peaks");
      declaredPeaks = static_cast<std::size_t>(*count);
    } else if (startsWith(line, kPeak)) {
      inPeaks = true;
    }
  }

  void peak(std::string_view line, int lineNumber) {
    if (text::trimmed(line) == "N/A") return;
    const auto pair = text::peakPair(line);
    if (!pair || pair->first <= 0 || pair->second < 0)
      throw text::fileError(file, lineNumber, "\"" + std::string(text::trimmed(line)) +
                                                  "\" is no peak (m/z, intensity, relative intensity)");
    spectrum.peaks.push_back({pair->first, pair->second});
  }

  Spectrum finish(int lineNumber, int ordinal) {
    if (spectrum.id.empty()) spectrum.id = "record " + std::to_string(ordinal);
    if (declaredPeaks && *declaredPeaks != spectrum.peaks.size())
      throw text::fileError(file, lineNumber, "record " + spectrum.id + " declares " +
                                                  std::to_string(*declaredPeaks) + " peaks but holds " +
                                                  std::to_string(spectrum.peaks.size()));
    return std::move(spectrum);
  }
};

}  // namespace

bool looksLikeMassBank(std::string_view text) {
  if (startsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  return startsWith(text, kAccession);
}

std::vector<Spectrum> readMassBank(std::string_view bytes, const std::string& file) {
  if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<Spectrum> out;
  text::Lines lines(bytes);
  std::optional<RecordReader> record;
  while (const auto line = lines.next()) {
    if (!record) record.emplace(RecordReader{file, {}, {}, lines.number()});
    if (text::trimmed(*line) == kRecordEnd) {
      out.push_back(record->finish(lines.number(), static_cast<int>(out.size()) + 1));
      record.reset();
      continue;
    }
    if (text::trimmed(*line).empty()) continue;
    record->any = true;
    // The peak block's lines are indented; the next tag or the end of the record closes it.
    const bool indented = line->front() == ' ' || line->front() == '\t';
    if (record->inPeaks && indented) {
      record->peak(*line, lines.number());
      continue;
    }
    record->inPeaks = false;
    if (!indented) record->header(*line, lines.number());
  }
  // A last record without its "//" still counts; its peak count guards against a cut-off file.
  if (record && record->any) out.push_back(record->finish(lines.number(), static_cast<int>(out.size()) + 1));
  for (auto& spectrum : out) spectrum.file = file;
  return out;
}

}  // namespace spectra
