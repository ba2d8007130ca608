#include "export/TransitionTable.h"

#include <algorithm>
#include <ostream>
#include <string_view>
#include <vector>

#include "export/DelimitedLine.h"
#include "export/ExportText.h"

namespace orvalis {
namespace {

const char* sourceText(TransitionSource s) {
  switch (s) {
    case TransitionSource::Parent: return "parent";
    case TransitionSource::CommonNeutralLoss: return "common neutral loss";
    case TransitionSource::CommonFragment: return "common fragment";
    case TransitionSource::ConjugateLoss: return "conjugate loss";
  }
  return "";
}

// The line of one row; the optional columns where the table has them.
void appendRow(std::string& text, const TransitionRow& r, bool formulas, bool charges) {
  const auto field = [&text](std::string_view f) {
    AppendExportText(text, f);
    text += '\t';
  };
  field(r.method);
  text.append(ExportNumber(r.transition.Q1)).append(1, '\t');
  text.append(ExportNumber(r.transition.Q3)).append(1, '\t');
  text.append(ExportNumber(r.transition.CE)).append(1, '\t');
  text += sourceText(r.origin.source);
  if (!r.reason.empty()) text.append(": "), AppendExportText(text, r.reason);
  text += '\t';
  field(r.molecule.isParent() ? std::string_view() : std::string_view(r.molecule.transformation));
  AppendExportText(text, r.productName);
  if (formulas) {
    text += '\t';
    field(r.formula ? std::string_view(*r.formula) : std::string_view());
    AppendExportText(text, r.adduct ? std::string_view(*r.adduct) : std::string_view());
  }
  if (charges) {
    text += '\t';
    text.append(std::to_string(r.precursorCharge())).append(1, '\t');
    text += std::to_string(r.fragmentCharge());
  }
  text += '\n';
}

std::string header(bool formulas, bool charges) {
  std::vector<std::string> names(kTransitionTableColumns.begin(), kTransitionTableColumns.end());
  if (formulas) names.insert(names.end(), kTransitionTableFormulaColumns.begin(), kTransitionTableFormulaColumns.end());
  if (charges) names.insert(names.end(), kTransitionTableChargeColumns.begin(), kTransitionTableChargeColumns.end());
  DelimitedLines out('\t');
  out.add(names);
  return out.text();
}

}  // namespace

std::string TransitionsAsTsv(const TransitionList& list) {
  // The formula and charge columns only where the run knows them: without, the table is as ever.
  const auto& rows = list.rows;
  const bool formulas = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.formula.has_value(); });
  const bool charges = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.charge.has_value(); });
  std::string text = header(formulas, charges);
  text.reserve(text.size() + rows.size() * 64);
  for (const auto& r : rows) appendRow(text, r, formulas, charges);
  return text;
}

void WriteTransitionsTsv(const PlannedTransitions& planned, const MethodPlan& plan, const MProcPrefs& prefs,
                         std::ostream& out) {
  // Every row of a run has the same optional columns, so the first row tells the table's; the
  // text goes out in pieces of about this size, reusing one buffer.
  constexpr std::size_t kPiece = 64 * 1024;
  std::string text;
  text.reserve(kPiece + 1024);
  bool first = true, formulas = false, charges = false;
  ForEachTransition(planned, plan, prefs, [&](const TransitionRow& r) {
    if (first) {
      formulas = r.formula.has_value();
      charges = r.charge.has_value();
      text = header(formulas, charges);
      first = false;
    }
    appendRow(text, r, formulas, charges);
    if (text.size() >= kPiece) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }, RowParts::TableOnly);
  if (first) text = header(false, false);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace orvalis
