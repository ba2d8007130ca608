#pragma once
// A small reader of Skyline's small-molecule transition lists, written from the rules Skyline's
// own reader states, to check an export without Skyline: headers are matched by name and must
// all be known; numbers are read in the invariant culture (a point, no grouping); a precursor
// needs two of formula, m/z and charge, and so does a product unless every product only repeats
// its precursor (a list of precursor ions); charges are non-zero whole numbers and agree with an
// adduct; rows of one precursor name describe one precursor (the same m/z, charge, formula and
// adduct), since Skyline joins rows by that name; a line end ends a record even inside quotes (Skyline
// splits the text into lines before it reads the fields); collision energies and declustering
// potentials lie above 0 (Skyline: "Invalid collision energy value").

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace test {

/// One data row: header name -> cell text (unquoted).
using SkylineRow = std::map<std::string, std::string>;

/// What the reader found: the header, the rows, and every rule a line breaks.
struct SkylineList {
  std::vector<std::string> header;
  std::vector<SkylineRow> rows;
  std::vector<std::string> problems;  ///< "line 3: ...", empty when the list follows the rules
};

namespace skyline_detail {

// Headers Skyline knows for small molecules: the names its insert window shows (English) and
// the internal names it writes into its settings. Source: ProteoWizard's
// pwiz_tools/Skyline/Model/SmallMoleculeTransitionListReader.cs (SmallMoleculeTransitionListColumnHeaders:
// KnownHeaders and the captions in KnownHeaderSynonyms, whose English texts are in
// Properties/Resources.resx, PasteDlg_UpdateMoleculeType_*). Skyline refuses the whole list when
// one header is not among them; it matches them ignoring case (this reader does not: stricter).
inline const std::set<std::string>& knownHeaders() {
  static const std::set<std::string> names = {
      "Molecule List Name", "Precursor Name", "Product Name", "Precursor Formula", "Product Formula",
      "Precursor m/z", "Product m/z", "Precursor Charge", "Product Charge", "Precursor Adduct", "Product Adduct",
      "Explicit Retention Time", "Explicit Retention Time Window", "Explicit Collision Energy",
      "Explicit Declustering Potential", "Explicit Compensation Voltage", "S-Lens", "Cone Voltage", "Note",
      "Label Type", "InChiKey", "CAS", "HMDB", "InChi", "SMILES",
      "MoleculeGroup", "PrecursorName", "ProductName", "PrecursorFormula", "ProductFormula", "PrecursorMz",
      "ProductMz", "PrecursorCharge", "ProductCharge", "PrecursorAdduct", "ProductAdduct", "PrecursorRT",
      "PrecursorRTWindow", "PrecursorCE", "DeclusteringPotential", "CompensationVoltage", "SLens", "ConeVoltage",
      "LabelType"};
  return names;
}

inline const std::set<std::string>& numberColumns() {
  static const std::set<std::string> names = {"Precursor m/z", "Product m/z", "Explicit Retention Time",
                                              "Explicit Retention Time Window", "Explicit Collision Energy",
                                              "Explicit Declustering Potential", "Explicit Compensation Voltage",
                                              "S-Lens", "Cone Voltage"};
  return names;
}

// Values Skyline refuses at 0 or below.
inline const std::set<std::string>& positiveColumns() {
  static const std::set<std::string> names = {"Explicit Collision Energy", "Explicit Declustering Potential"};
  return names;
}

// Splits CSV text into records of fields: quotes enclose a field, "" stands for one quote, and
// every line end ends a record, quoted or not, as Skyline reads a pasted or imported list.
inline std::vector<std::vector<std::string>> records(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted && c != '\n' && c != '\r') {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      fields.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      quoted = false;
      fields.push_back(field);
      out.push_back(fields);
      fields.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  if (any) {
    fields.push_back(field);
    out.push_back(fields);
  }
  return out;
}

inline bool invariantNumber(const std::string& text) {
  static const std::regex number(R"([-+]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][-+]?[0-9]+)?)");
  return std::regex_match(text, number);
}

inline bool wholeNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

// The charge an adduct carries: "[M+H]+" 1, "[M+2H]2+" 2, "[M-H]-" -1; 0 when unreadable.
inline long adductCharge(const std::string& adduct) {
  static const std::regex form(R"(\[.*\]([0-9]*)([+-]+))");
  std::smatch m;
  if (!std::regex_match(adduct, m, form)) return 0;
  const long magnitude = m[1].length() ? std::atol(m[1].str().c_str()) : static_cast<long>(m[2].length());
  return m[2].str()[0] == '-' ? -magnitude : magnitude;
}

}  // namespace skyline_detail

/// Reads a list and checks it against the rules above.
inline SkylineList readSkylineList(const std::string& csv) {
  using namespace skyline_detail;
  SkylineList list;
  auto recs = records(csv);
  if (recs.empty()) {
    list.problems.push_back("no header line");
    return list;
  }
  list.header = recs[0];
  for (const auto& h : list.header)
    if (!knownHeaders().count(h)) list.problems.push_back("line 1: unknown header \"" + h + "\"");
  for (std::size_t r = 1; r < recs.size(); ++r) {
    const std::string where = "line " + std::to_string(r + 1) + ": ";
    if (recs[r].size() != list.header.size()) {
      list.problems.push_back(where + std::to_string(recs[r].size()) + " fields, the header has " +
                              std::to_string(list.header.size()));
      continue;
    }
    SkylineRow row;
    for (std::size_t i = 0; i < list.header.size(); ++i) row[list.header[i]] = recs[r][i];
    for (const auto& [name, cell] : row)
      if (numberColumns().count(name) && !cell.empty() && !invariantNumber(cell))
        list.problems.push_back(where + name + " \"" + cell + "\" is no invariant-culture number");
      else if (positiveColumns().count(name) && !cell.empty() && !(std::atof(cell.c_str()) > 0))
        list.problems.push_back(where + name + " \"" + cell + "\": Skyline takes only values above 0");
    list.rows.push_back(row);
  }

  auto cell = [](const SkylineRow& row, const char* name) {
    auto it = row.find(name);
    return it == row.end() ? std::string() : it->second;
  };
  // A list of precursor ions: no product differs from its precursor.
  bool precursorsOnly = true;
  for (const auto& row : list.rows) {
    const std::string mz = cell(row, "Product m/z"), charge = cell(row, "Product Charge");
    if ((!mz.empty() && mz != cell(row, "Precursor m/z")) || (!charge.empty() && charge != cell(row, "Precursor Charge")) ||
        !cell(row, "Product Formula").empty())
      precursorsOnly = false;
  }

  std::map<std::string, SkylineRow> firstOfName;
  for (std::size_t r = 0; r < list.rows.size(); ++r) {
    const auto& row = list.rows[r];
    const std::string where = "line " + std::to_string(r + 2) + ": ";
    for (const char* side : {"Precursor", "Product"}) {
      if (std::string(side) == "Product" && precursorsOnly) continue;
      const std::string s = side;
      const std::string formula = cell(row, (s + " Formula").c_str()), mz = cell(row, (s + " m/z").c_str());
      const std::string chargeText = cell(row, (s + " Charge").c_str()), adduct = cell(row, (s + " Adduct").c_str());
      long charge = 0;
      const bool hasCharge = !chargeText.empty();
      if (hasCharge && (!wholeNumber(chargeText, charge) || charge == 0))
        list.problems.push_back(where + s + " Charge \"" + chargeText + "\" is no non-zero whole number");
      if (!adduct.empty() && adductCharge(adduct) == 0) list.problems.push_back(where + s + " Adduct \"" + adduct + "\"");
      if (!adduct.empty() && hasCharge && adductCharge(adduct) != charge)
        list.problems.push_back(where + s + " Adduct " + adduct + " disagrees with the charge " + chargeText);
      const bool hasMz = !mz.empty() && invariantNumber(mz) && std::atof(mz.c_str()) > 0;
      const int given = (formula.empty() ? 0 : 1) + (hasMz ? 1 : 0) + (hasCharge || !adduct.empty() ? 1 : 0);
      if (given < 2) list.problems.push_back(where + s + " needs two of formula, m/z and charge");
    }
    const std::string name = cell(row, "Precursor Name");
    auto [it, first] = firstOfName.emplace(name, row);
    if (!first)
      for (const char* column : {"Precursor m/z", "Precursor Charge", "Precursor Formula", "Precursor Adduct"})
        if (cell(row, column) != cell(it->second, column))
          list.problems.push_back(where + "precursor \"" + name + "\" has another " + column + " (" +
                                  cell(row, column) + ", before " + cell(it->second, column) + ")");
  }
  return list;
}

}  // namespace test
