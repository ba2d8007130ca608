#include "evaluate/MassBankSet.h"

#include <algorithm>
#include <cstddef>

#include "chemistry/Elements.h"
#include "platform/ErrorTable.h"
#include "platform/Fields.h"
#include "platform/FileIO.h"
#include "spectra/SpectrumFiles.h"

namespace evaluate {
namespace {

constexpr std::size_t kPairColumns = 8;

// Calls onLine with each line of `text` (LF or CR LF), without its end.
template <class OnLine>
void forEachLine(std::string_view text, OnLine&& onLine) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    onLine(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find(' '), text.size());
    out.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return out;
}

}  // namespace

std::vector<MeasuredPair> readPairs(const std::string& folder) {
  const std::string path = folder + "/pairs.tsv";
  const std::string text = platform::readWholeFile(path);
  std::vector<MeasuredPair> pairs;
  int lineNumber = 0;
  forEachLine(text, [&](std::string_view line) {
    if (++lineNumber == 1 || line.empty()) return;
    std::vector<std::string_view> fields;
    platform::splitAtTabs(line, [&](std::string_view field) { fields.push_back(field); });
    if (fields.size() < kPairColumns)
      throw platform::makeError(platform::Failure::InvalidArgument,
                                path + " line " + std::to_string(lineNumber) + " has " + std::to_string(fields.size()) +
                                    " columns, not " + std::to_string(kPairColumns));
    MeasuredPair pair;
    pair.number = static_cast<int>(pairs.size()) + 1;
    pair.lab = fields[0];
    pair.parent = fields[1];
    pair.metabolite = fields[2];
    pair.change = fields[3];
    pair.parentSmiles = fields[4];
    pair.metaboliteSmiles = fields[5];
    pair.parentRecords = words(fields[6]);
    pair.metaboliteRecords = words(fields[7]);
    pairs.push_back(std::move(pair));
  });
  return pairs;
}

std::optional<chemistry::MoleculeFormula> parseChange(std::string_view text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return std::nullopt;
  chemistry::MoleculeFormula total;
  while (!text.empty()) {
    const int sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    const std::size_t end = std::min(text.find_first_of("+-"), text.size());
    const auto part = chemistry::MoleculeFormula::parse(text.substr(0, end));
    if (!part || part->empty()) return std::nullopt;
    auto sum = total.plus(*part, sign);
    if (!sum) return std::nullopt;
    total = std::move(*sum);
    text.remove_prefix(end);
  }
  return total;
}

std::string changeText(const chemistry::MoleculeFormula& change) {
  // Hill order: carbon and hydrogen first, then the others by their symbols.
  std::vector<std::pair<std::string_view, int64_t>> terms;
  for (int z = 1; z <= chemistry::kElementCount; ++z)
    if (const int64_t n = change.count(z); n != 0) terms.emplace_back(chemistry::elementSymbol(z), n);
  auto rank = [](std::string_view symbol) { return symbol == "C" ? 0 : symbol == "H" ? 1 : 2; };
  std::sort(terms.begin(), terms.end(), [&](const auto& a, const auto& b) {
    return rank(a.first) != rank(b.first) ? rank(a.first) < rank(b.first) : a.first < b.first;
  });
  std::string gained, lost;
  for (const auto& [symbol, n] : terms) {
    std::string& side = n > 0 ? gained : lost;
    side += symbol;
    if (n != 1 && n != -1) side += std::to_string(n > 0 ? n : -n);
  }
  if (gained.empty() && lost.empty()) return "0";
  return (gained.empty() ? "" : "+" + gained) + (lost.empty() ? "" : "-" + lost);
}

std::vector<spectra::Spectrum> readRecords(const std::string& folder, const std::vector<std::string>& accessions) {
  std::vector<spectra::Spectrum> out;
  for (const auto& accession : accessions)
    for (auto& s : spectra::readSpectra(folder + "/records/" + accession + ".txt")) out.push_back(std::move(s));
  return out;
}

}  // namespace evaluate
