#include "spectra/MgfFile.h"

#include <optional>

#include "spectra/TextFields.h"

namespace spectra {

namespace {

constexpr std::string_view kBegin = "BEGIN IONS";
constexpr std::string_view kEnd = "END IONS";

bool isComment(std::string_view line) {
  return !line.empty() && (line.front() == '#' || line.front() == ';' || line.front() == '!' || line.front() == '/');
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

/// A parameter's value as it applies to the spectrum.
void apply(Spectrum& s, const std::string& key, std::string_view value, const std::string& file, int line) {
  if (key == "PEPMASS") {
    // "PEPMASS=311.0809 52000": the m/z, then the precursor's intensity.
    const auto words = text::words(value);
    const auto mz = words.empty() ? std::nullopt : text::number(words[0]);
    if (!mz || *mz <= 0) throw text::fileError(file, line, "PEPMASS \"" + std::string(value) + "\" is no m/z");
    s.precursorMz = mz;
  } else if (key == "CHARGE") {
    // "1+", "2-", "+1", "1+ and 2+": the sign is the polarity.
    const bool plus = value.find('+') != std::string_view::npos, minus = value.find('-') != std::string_view::npos;
    if (plus != minus) s.polarity = plus ? Polarity::Positive : Polarity::Negative;
  } else if (key == "IONMODE" || key == "POLARITY") {
    if (text::sameText(value, "positive") || value == "+") s.polarity = Polarity::Positive;
    else if (text::sameText(value, "negative") || value == "-") s.polarity = Polarity::Negative;
  } else if (key == "MSLEVEL") {
    const auto level = text::msLevel(value);
    if (!level) throw text::fileError(file, line, "MSLEVEL \"" + std::string(value) + "\" is no MS level");
    s.msLevel = *level;
  } else if (key == "COLLISION_ENERGY" || key == "COLLISIONENERGY") {
    s.collisionEnergy = parseCollisionEnergy(value);
  } else if (key == "TITLE") {
    s.id = std::string(value);
  } else if (key == "ADDUCT" || key == "PRECURSORTYPE" || key == "PRECURSOR_TYPE") {
    s.precursorType = std::string(value);
  }
}

}  // namespace

bool looksLikeMgf(std::string_view bytes) {
  text::Lines lines(bytes);
  while (const auto raw = lines.next()) {
    const auto line = text::trimmed(*raw);
    if (line.empty() || isComment(line)) continue;
    if (text::sameText(line, kBegin)) return true;
    const auto equals = line.find('=');
    return equals != std::string_view::npos && equals > 0 && line.find(' ') > equals;
  }
  return false;
}

std::vector<Spectrum> readMgf(std::string_view bytes, const std::string& file) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<Spectrum> out;
  std::vector<std::pair<std::string, std::string>> global;  // parameters before the first block
  std::optional<Spectrum> block;
  int blockLine = 0;
  text::Lines lines(bytes);
  while (const auto raw = lines.next()) {
    const auto line = text::trimmed(*raw);
    if (line.empty() || isComment(line)) continue;
    if (text::sameText(line, kBegin)) {
      if (block) throw text::fileError(file, lines.number(), "BEGIN IONS inside the block begun at line " + std::to_string(blockLine));
      block.emplace();
      block->file = file;
      block->msLevel = 2;  // MGF holds product-ion spectra
      for (const auto& [key, value] : global) apply(*block, key, value, file, lines.number());
      blockLine = lines.number();
      continue;
    }
    if (text::sameText(line, kEnd)) {
      if (!block) throw text::fileError(file, lines.number(), "END IONS without its BEGIN IONS");
      if (block->id.empty()) block->id = "spectrum " + std::to_string(out.size() + 1);
      out.push_back(std::move(*block));
      block.reset();
      continue;
    }
    const auto equals = line.find('=');
    if (equals != std::string_view::npos && equals > 0 && !text::leadingNumber(line.substr(0, equals))) {
      const std::string key = upper(text::trimmed(line.substr(0, equals)));
      const auto value = text::trimmed(line.substr(equals + 1));
      if (block) {
        apply(*block, key, value, file, lines.number());
      } else {
        Spectrum probe;  // a global parameter is checked where it stands
        apply(probe, key, value, file, lines.number());
        global.emplace_back(key, std::string(value));
      }
      continue;
    }
    if (!block) throw text::fileError(file, lines.number(), "\"" + std::string(line) + "\" outside a BEGIN IONS block");
    const auto pair = text::peakPair(line);
    if (!pair || pair->first <= 0 || pair->second < 0)
      throw text::fileError(file, lines.number(), "\"" + std::string(line) + "\" is no peak (m/z, intensity)");
    block->peaks.push_back({pair->first, pair->second});
  }
  if (block) throw text::fileError(file, lines.number(), "the block begun at line " + std::to_string(blockLine) + " has no END IONS: the file is cut off");
  return out;
}

}  // namespace spectra
