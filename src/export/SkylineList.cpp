#include "export/SkylineList.h"

#include <algorithm>
#include <cmath>

#include "export/DelimitedLine.h"
#include "export/ExportText.h"

namespace orvalis {
namespace {

// Skyline takes a collision energy or declustering potential only above 0: a negative mode's
// value goes as its magnitude (the polarity is in the charge), and 0 as no value.
std::string skylineVoltage(double value) { return value == 0 ? std::string() : ExportNumber(std::fabs(value)); }

}  // namespace

std::string CsvField(const std::string& text) {
  // Skyline reads a quoted line end as the end of a record, so none is ever written.
  const std::string clean = ExportText(text);
  if (clean.find_first_of(",\"") == std::string::npos) return clean;
  std::string quoted = "\"";
  for (char c : clean) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string TransitionsAsSkyline(const TransitionList& list) {
  const auto targets = Targets(list);
  const bool formulas = std::any_of(targets.begin(), targets.end(), [](const auto& r) { return r.formula.has_value(); });
  const bool adducts =
      formulas || std::any_of(targets.begin(), targets.end(), [](const auto& r) { return r.adduct.has_value(); });
  const bool dp = list.declusteringPotential && *list.declusteringPotential != 0;

  std::vector<std::string> header = {"Molecule List Name", "Precursor Name"};
  if (formulas) header.emplace_back("Precursor Formula");
  if (adducts) header.emplace_back("Precursor Adduct");
  for (const char* name : {"Precursor m/z", "Precursor Charge", "Product Name", "Product m/z", "Product Charge",
                           "Explicit Collision Energy"})
    header.emplace_back(name);
  if (dp) header.emplace_back("Explicit Declustering Potential");
  header.emplace_back("Note");

  DelimitedLines out(',');
  out.add(header);
  for (const auto& r : targets) {
    std::vector<std::string> line = {CsvField(list.name), CsvField(r.molecule.name)};
    if (formulas) line.push_back(CsvField(r.formula.value_or("")));
    if (adducts) line.push_back(CsvField(r.adduct.value_or("")));
    line.push_back(ExportNumber(r.transition.Q1));
    line.push_back(std::to_string(r.precursorCharge()));
    line.push_back(CsvField(r.productName));
    // Skyline takes a list whose every product equals its precursor as precursor ions.
    line.push_back(ExportNumber(r.transition.Q3));
    line.push_back(std::to_string(r.fragmentCharge()));
    line.push_back(list.inclusionList ? std::string() : skylineVoltage(r.transition.CE));
    if (dp) line.push_back(skylineVoltage(*list.declusteringPotential));
    line.push_back(CsvField(r.note));
    out.add(line);
  }
  return out.text();
}

}  // namespace orvalis
