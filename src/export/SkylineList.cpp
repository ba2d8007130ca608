#include "export/SkylineList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "export/DelimitedLine.h"
#include "export/ExportText.h"

namespace orvalis {
namespace {

// Skyline takes a collision energy or declustering potential only above 0: a negative mode's
// value goes as its magnitude (the polarity is in the charge), and 0 as no value.
char* writeSkylineVoltage(char* out, double value) { return value == 0 ? out : WriteExportNumber(out, std::fabs(value)); }

}  // namespace

char* WriteCsvField(char* out, std::string_view text) {
  // Skyline reads a quoted line end as the end of a record, so none is ever written.
  char* end = WriteExportText(out, text);
  // Checked eight bytes at a time, as the text was written (bench_exports).
  const char* p = out;
  bool quoted = false;
  for (uint64_t word; end - p >= 8 && !quoted; p += 8) {
    std::memcpy(&word, p, 8);
    quoted = HasByte(word, ',') || HasByte(word, '"');
  }
  for (; p != end && !quoted; ++p) quoted = *p == ',' || *p == '"';
  if (!quoted) return end;
  const std::string clean(out, end);
  *out++ = '"';
  for (char c : clean) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

void AppendCsvField(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + kCsvFieldGrowth * text.size() + kCsvFieldExtra);
  out.resize(static_cast<std::size_t>(WriteCsvField(out.data() + start, text) - out.data()));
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
  char dpBuffer[kMaxExportNumber];
  const std::string dpText(dpBuffer, dp ? writeSkylineVoltage(dpBuffer, *dpValue) : dpBuffer);
  const auto csv = [&lines](std::string_view text) {
    lines.close(WriteCsvField(lines.open(kCsvFieldGrowth * text.size() + kCsvFieldExtra), text));
  };
  rows.read(RowKind::Targets, header, [&](const TransitionRow& r) {
    lines.field(listName);
    csv(r.molecule.name);
    if (formulas) csv(r.formula ? std::string_view(*r.formula) : std::string_view());
    if (adducts) csv(r.adduct ? std::string_view(*r.adduct) : std::string_view());
    lines.number(r.transition.Q1);
    lines.integer(r.precursorCharge());
    csv(r.productName);
    // Skyline takes a list whose every product equals its precursor as precursor ions.
    lines.number(r.transition.Q3);
    lines.integer(r.fragmentCharge());
    char* ce = lines.open(kMaxExportNumber);
    lines.close(inclusionList ? ce : writeSkylineVoltage(ce, r.transition.CE));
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
