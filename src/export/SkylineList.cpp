#include "export/SkylineList.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "export/DelimitedLine.h"
#include "export/ExportText.h"

namespace orvalis {
namespace {

// Skyline takes a collision energy or declustering potential only above 0: a negative mode's
// value goes as its magnitude (the polarity is in the charge), and 0 as no value.
std::string skylineVoltage(double value) { return value == 0 ? std::string() : ExportNumber(std::fabs(value)); }

}  // namespace

void AppendCsvField(std::string& out, std::string_view text) {
  // Skyline reads a quoted line end as the end of a record, so none is ever written.
  const std::size_t start = out.size();
  AppendExportText(out, text);
  // (find_first_of looks up each byte in the set with memchr: four times the whole export's time)
  if (std::none_of(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), [](char c) { return c == ',' || c == '"'; }))
    return;
  const std::string clean = out.substr(start);
  out.resize(start);
  out += '"';
  for (char c : clean) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string CsvField(const std::string& text) {
  std::string field;
  AppendCsvField(field, text);
  return field;
}

void WriteTransitionsSkyline(const TransitionRows& rows, std::ostream& out) {
  const auto& dpValue = rows.declusteringPotential();
  const bool dp = dpValue && *dpValue != 0;
  const bool inclusionList = rows.inclusionList();
  DelimitedLines lines(out, ',');
  bool formulas = false, adducts = false;
  const auto header = [&](const RowColumns& c) {
    formulas = c.formulas;
    adducts = c.formulas || c.adducts;
    std::vector<const char*> names = {"Molecule List Name", "Precursor Name"};
    if (formulas) names.push_back("Precursor Formula");
    if (adducts) names.push_back("Precursor Adduct");
    for (const char* name : {"Precursor m/z", "Precursor Charge", "Product Name", "Product m/z", "Product Charge",
                             "Explicit Collision Energy"})
      names.push_back(name);
    if (dp) names.push_back("Explicit Declustering Potential");
    names.push_back("Note");
    lines.line(names);
  };
  const std::string listName = CsvField(rows.name());
  const std::string dpText = dp ? skylineVoltage(*dpValue) : std::string();
  const auto csv = [&lines](std::string_view text) {
    lines.field({});
    AppendCsvField(lines.text(), text);
  };
  rows.read(RowKind::Targets, header, [&](const TransitionRow& r) {
    lines.field(listName);
    csv(r.molecule.name);
    if (formulas) csv(r.formula ? std::string_view(*r.formula) : std::string_view());
    if (adducts) csv(r.adduct ? std::string_view(*r.adduct) : std::string_view());
    lines.field(ExportNumber(r.transition.Q1));
    lines.field(std::to_string(r.precursorCharge()));
    csv(r.productName);
    // Skyline takes a list whose every product equals its precursor as precursor ions.
    lines.field(ExportNumber(r.transition.Q3));
    lines.field(std::to_string(r.fragmentCharge()));
    lines.field(inclusionList ? std::string() : skylineVoltage(r.transition.CE));
    if (dp) lines.field(dpText);
    csv(r.note);
    lines.endLine();
  });
  lines.flush();
}

std::string TransitionsAsSkyline(const TransitionList& list) {
  std::ostringstream out;
  WriteTransitionsSkyline(TransitionRows(list), out);
  return std::move(out).str();
}

}  // namespace orvalis
