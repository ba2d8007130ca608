#pragma once
// The rows of a transition list as the format writers read them: one at a time, as often as a
// format needs, from a list held whole or made from a run's plan as they are read, so that an
// export of a million transitions never holds them.

#include <functional>
#include <optional>
#include <string>

#include "export/TransitionList.h"

namespace orvalis {

/// The optional columns of a list: what its rows know.
struct RowColumns {
  bool formulas = false;  ///< a row knows its molecule's formula
  bool adducts = false;   ///< a row knows its precursor's adduct
  bool charges = false;   ///< a row knows its charges
};

/// Which rows a writer reads.
enum class RowKind {
  Table,    ///< every row, without id and note (the TAB table shows neither)
  Targets,  ///< what a targeted tool measures (Targets), every part filled
};

class TransitionRows {
 public:
  using Visit = std::function<void(const TransitionRow&)>;
  using Start = std::function<void(const RowColumns&)>;

  /// A list held whole; it must outlive this object.
  explicit TransitionRows(const TransitionList& list);
  /// A run's rows, made as they are read (ForEachTransition); the arguments must outlive this.
  TransitionRows(const PlannedTransitions& planned, const MethodPlan& plan, const MProcPrefs& prefs,
                 std::optional<double> declusteringPotential = std::nullopt);

  const std::string& name() const { return m_name; }
  bool inclusionList() const { return m_inclusionList; }
  const std::optional<double>& declusteringPotential() const { return m_declusteringPotential; }
  /// The list held whole (a copy of a held list; a run's made as DescribeTransitions makes it).
  TransitionList list() const;
  /// Whether the list has no row.
  bool empty() const { return m_list ? m_list->rows.empty() : m_planned->transitions.empty(); }

  /// Calls `start` with the list's columns before the first row (or at the end when there is
  /// none; a null `start` is not called), then `visit` with each row, in the list's order. A row
  /// passed is valid only during the call.
  void read(RowKind kind, const Start& start, const Visit& visit) const;

 private:
  void forEachRow(RowParts parts, const Visit& visit) const;

  std::string m_name;
  bool m_inclusionList = false;
  std::optional<double> m_declusteringPotential;
  const TransitionList* m_list = nullptr;
  const PlannedTransitions* m_planned = nullptr;
  const MethodPlan* m_plan = nullptr;
  const MProcPrefs* m_prefs = nullptr;
};

}  // namespace orvalis
