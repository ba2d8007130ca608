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
void appendRow(DelimitedLines& line, const TransitionRow& r, bool formulas, bool charges) {
  line.textField(r.method);
  line.number(r.transition.Q1);
  line.number(r.transition.Q3);
  line.number(r.transition.CE);
  const std::string_view source = sourceText(r.origin.source);
  char* p = line.open(source.size() + 2 + kExportTextGrowth * r.reason.size());
  p = std::copy(source.begin(), source.end(), p);
  if (!r.reason.empty()) *p++ = ':', *p++ = ' ', p = WriteExportText(p, r.reason);
  line.close(p);
  line.textField(r.molecule.isParent() ? std::string_view() : std::string_view(r.molecule.transformation));
  line.textField(r.productName);
  if (formulas) {
    line.textField(r.formula ? std::string_view(*r.formula) : std::string_view());
    line.textField(r.adduct ? std::string_view(*r.adduct) : std::string_view());
  }
  if (charges) {
    line.integer(r.precursorCharge());
    line.integer(r.fragmentCharge());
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
        appendRow(lines, r, columns.formulas, columns.charges);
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
