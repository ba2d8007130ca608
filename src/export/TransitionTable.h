#pragma once
// The transition list as the system's own TAB table: one line per transition of the run (IDA:
// per inclusion entry), with the method it goes into and where it came from.

#include <array>
#include <iosfwd>
#include <string>

#include "export/TransitionList.h"
#include "export/TransitionRows.h"

namespace orvalis {

/// The table's column headers.
inline constexpr std::array<const char*, 7> kTransitionTableColumns = {"Method", "Q1", "Q3", "CE", "Source",
                                                                       "Transformation", "Product"};

/// Added where the rows know them: the molecule's formula and adduct, the charges.
inline constexpr std::array<const char*, 2> kTransitionTableFormulaColumns = {"Formula", "Adduct"};
inline constexpr std::array<const char*, 2> kTransitionTableChargeColumns = {"Charge", "Product Charge"};

/// The table written to `out` row by row; lines end with "\n".
void WriteTransitionsTsv(const TransitionRows& rows, std::ostream& out);

/// The table of a list held whole.
std::string TransitionsAsTsv(const TransitionList& list);

/// The same table of a run's list (DescribeTransitions) written to `out` row by row, without
/// holding the list or the whole text: what a dry run prints.
void WriteTransitionsTsv(const PlannedTransitions& planned, const MethodPlan& plan, const MProcPrefs& prefs,
                         std::ostream& out);

}  // namespace orvalis
