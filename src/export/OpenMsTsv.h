#pragma once
// The transition list as OpenMS's transition TSV (the input of TargetedFileConverter and
// OpenSWATH): one line per target, compounds named and grouped by molecule.

#include <iosfwd>
#include <string>

#include "export/TransitionList.h"
#include "export/TransitionRows.h"

namespace orvalis {

/// The retention time written for every compound: the methods are not scheduled, and -1 is the
/// value OpenMS itself writes for a compound without one (an empty cell is refused).
inline constexpr const char* kOpenMsNoRetentionTime = "-1";

/// The TSV written to `out` row by row; lines end with "\n". SumFormula and Adducts appear when a
/// row knows them.
void WriteTransitionsOpenMs(const TransitionRows& rows, std::ostream& out);

/// The TSV of a list held whole.
std::string TransitionsAsOpenMs(const TransitionList& list);

}  // namespace orvalis
