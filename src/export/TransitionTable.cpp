#include "export/TransitionTable.h"

#include <algorithm>
#include <ostream>
#include <sstream>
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

// The fields of one row; the optional columns where the table has them.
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
}

void writeHeader(DelimitedLines& out, const RowColumns& columns) {
  for (const char* name : kTransitionTableColumns) out.field(name);
  if (columns.formulas)
    for (const char* name : kTransitionTableFormulaColumns) out.field(name);
  if (columns.charges)
    for (const char* name : kTransitionTableChargeColumns) out.field(name);
  out.endLine();
}

}  // namespace

void WriteTransitionsTsv(const TransitionRows& rows, std::ostream& out) {
  // The formula and charge columns only where the run knows them: without, the table is as ever.
  DelimitedLines lines(out, '\t');
  RowColumns columns;
  rows.read(
      RowKind::Table,
      [&](const RowColumns& c) {
        columns = c;
        writeHeader(lines, c);
      },
      [&](const TransitionRow& r) {
        appendRow(lines.text(), r, columns.formulas, columns.charges);
        lines.endLine();
      });
  lines.flush();
}

std::string TransitionsAsTsv(const TransitionList& list) {
  std::ostringstream out;
  WriteTransitionsTsv(TransitionRows(list), out);
  return std::move(out).str();
}

void WriteTransitionsTsv(const PlannedTransitions& planned, const MethodPlan& plan, const MProcPrefs& prefs,
                         std::ostream& out) {
  WriteTransitionsTsv(TransitionRows(planned, plan, prefs), out);
}

}  // namespace orvalis
