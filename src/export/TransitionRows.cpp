#include "export/TransitionRows.h"

#include <algorithm>
#include <unordered_set>

namespace orvalis {
namespace {

RowColumns columnsOf(const TransitionRow& r) { return {r.formula.has_value(), r.adduct.has_value(), r.charge.has_value()}; }

}  // namespace

TransitionRows::TransitionRows(const TransitionList& list)
    : m_name(list.name),
      m_inclusionList(list.inclusionList),
      m_declusteringPotential(list.declusteringPotential),
      m_list(&list) {}

TransitionRows::TransitionRows(const PlannedTransitions& planned, const MethodPlan& plan, const MProcPrefs& prefs,
                               std::optional<double> declusteringPotential)
    : m_name(prefs.NewMethod()),
      m_inclusionList(prefs.BuildInclusionList()),
      m_declusteringPotential(declusteringPotential),
      m_planned(&planned),
      m_plan(&plan),
      m_prefs(&prefs) {}

TransitionList TransitionRows::list() const {
  if (m_list) return *m_list;
  return DescribeTransitions(*m_planned, *m_plan, *m_prefs, m_declusteringPotential);
}

void TransitionRows::forEachRow(RowParts parts, const Visit& visit) const {
  if (m_list) {
    for (const auto& r : m_list->rows) visit(r);
    return;
  }
  ForEachTransition(*m_planned, *m_plan, *m_prefs, visit, parts);
}

void TransitionRows::read(RowKind kind, const Start& start, const Visit& visit) const {
  // A held list may know a column in some rows only (a caller's edits); a run's rows all know
  // the same, so its first row tells.
  std::optional<RowColumns> columns;
  if (m_list) {
    const auto& rows = m_list->rows;
    columns = RowColumns{std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.formula.has_value(); }),
                         std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.adduct.has_value(); }),
                         std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.charge.has_value(); })};
  }
  bool started = false;
  const auto begin = [&](const TransitionRow* first) {
    started = true;
    if (start) start(columns ? *columns : first ? columnsOf(*first) : RowColumns{});
  };
  const bool precursors = kind == RowKind::Targets && m_inclusionList;
  std::unordered_set<std::string> seen;
  forEachRow(kind == RowKind::Table ? RowParts::TableOnly : RowParts::All, [&](const TransitionRow& r) {
    if (!started) begin(&r);
    if (!precursors) {
      visit(r);
    } else if (seen.insert(PrecursorId(r)).second) {
      visit(PrecursorTarget(r));
    }
  });
  if (!started) begin(nullptr);
}

}  // namespace orvalis
