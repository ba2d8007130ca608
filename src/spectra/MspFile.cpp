#include "spectra/MspFile.h"

#include <optional>

#include "spectra/TextFields.h"

namespace spectra {

namespace {

/// "Precursor_MZ" -> "precursormz": the key as the format's writers variously spell it.
std::string keyOf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '_' || c == '\t') continue;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

/// The m/z and intensity pairs of a peak line, its annotations ("..." and after a TAB their rest) left out.
std::vector<double> peakNumbers(std::string_view line, bool& ok) {
  std::string plain;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (!quoted) plain += c == ';' || c == ',' || c == ':' || c == '(' || c == ')' ? ' ' : c;
  }
  std::vector<double> out;
  ok = !quoted;
  for (const auto word : text::words(plain)) {
    const auto n = text::number(word);
    if (!n) {
      ok = false;
      break;
    }
    out.push_back(*n);
  }
  return out;
}

struct Record {
  Spectrum spectrum;
  std::string name;
  std::optional<std::size_t> declared;
  int line = 0;
};

}  // namespace

bool looksLikeMsp(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  text::Lines lines(bytes);
  while (const auto raw = lines.next()) {
    const auto line = text::trimmed(*raw);
    if (line.empty()) continue;
    const auto colon = line.find(':');
    return colon != std::string_view::npos && keyOf(line.substr(0, colon)) == "name";
  }
  return false;
}

std::vector<Spectrum> readMsp(std::string_view bytes, const std::string& file) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<Spectrum> out;
  std::optional<Record> record;
  const auto finish = [&](int line) {
    if (!record) return;
    Spectrum& s = record->spectrum;
    if (!record->declared)
      throw text::fileError(file, line, "the record begun at line " + std::to_string(record->line) + " has no Num Peaks");
    if (s.peaks.size() != *record->declared)
      throw text::fileError(file, line, "the record begun at line " + std::to_string(record->line) + " declares " +
                                            std::to_string(*record->declared) + " peaks but holds " +
                                            std::to_string(s.peaks.size()));
    if (s.id.empty())
      s.id = "record " + std::to_string(out.size() + 1) + (record->name.empty() ? "" : " (" + record->name + ")");
    if (s.msLevel == 0 && s.precursorMz) s.msLevel = 2;
    s.file = file;
    out.push_back(std::move(s));
    record.reset();
  };
  text::Lines lines(bytes);
  while (const auto raw = lines.next()) {
    const auto line = text::trimmed(*raw);
    if (line.empty()) {
      finish(lines.number());
      continue;
    }
    if (!record) record.emplace(Record{{}, {}, {}, lines.number()});
    // A writer that leaves out the blank line: the next Name begins the next record.
    if (record->declared && record->spectrum.peaks.size() == *record->declared &&
        keyOf(line.substr(0, line.find(':'))) == "name" && line.find(':') != std::string_view::npos) {
      finish(lines.number());
      record.emplace(Record{{}, {}, {}, lines.number()});
    }
    Spectrum& s = record->spectrum;
    if (record->declared) {
      // In the peaks: until they are all read; a blank line or the file's end closes the record.
      bool ok = false;
      const auto numbers = peakNumbers(line, ok);
      if (!ok || numbers.empty() || numbers.size() % 2 != 0)
        throw text::fileError(file, lines.number(), "\"" + std::string(line) + "\" is no peak (m/z, intensity)");
      for (std::size_t i = 0; i < numbers.size(); i += 2) {
        if (!(numbers[i] > 0) || numbers[i + 1] < 0)
          throw text::fileError(file, lines.number(), "\"" + std::string(line) + "\" is no peak (m/z, intensity)");
        s.peaks.push_back({numbers[i], numbers[i + 1]});
      }
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
      throw text::fileError(file, lines.number(), "\"" + std::string(line) + "\" before the record's Num Peaks is no \"Key: value\" line");
    const std::string key = keyOf(line.substr(0, colon));
    const auto value = text::trimmed(line.substr(colon + 1));
    if (key == "name") {
      record->name = std::string(value);
    } else if (key == "db#") {
      s.id = std::string(value);
    } else if (key == "precursormz") {
      const auto mz = text::number(value);
      if (mz && *mz > 0) s.precursorMz = mz;
    } else if (key == "precursortype") {
      s.precursorType = std::string(value);
    } else if (key == "ionmode") {
      if (text::sameText(value, "P") || text::sameText(value, "positive")) s.polarity = Polarity::Positive;
      else if (text::sameText(value, "N") || text::sameText(value, "negative")) s.polarity = Polarity::Negative;
    } else if (key == "spectrumtype") {
      if (const auto level = text::msTypeLevel(value)) s.msLevel = *level;
      else throw text::fileError(file, lines.number(), "Spectrum_type \"" + std::string(value) + "\" is no MS level");
    } else if (key == "collisionenergy") {
      s.collisionEnergy = parseCollisionEnergy(value);
    } else if (key == "numpeaks") {
      const auto count = text::number(value);
      if (!count || *count < 0 || *count > 1e9 || *count != static_cast<double>(static_cast<std::size_t>(*count)))
        throw text::fileError(file, lines.number(), "Num Peaks \"" + std::string(value) + "\" is no count of peaks");
      record->declared = static_cast<std::size_t>(*count);
    }
  }
  finish(lines.number());
  return out;
}

}  // namespace spectra
