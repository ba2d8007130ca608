#pragma once
// The transition list as OpenMS's transition TSV (the input of TargetedFileConverter and
// OpenSWATH): one line per target, compounds named and grouped by molecule.

#include <string>

#include "export/TransitionList.h"

namespace orvalis {

/// The retention time written for every compound: the methods are not scheduled, and -1 is the
/// value OpenMS itself writes for a compound without one (an empty cell is refused).
inline constexpr const char* kOpenMsNoRetentionTime = "-1";

/// The TSV; lines end with "\n". SumFormula and Adducts appear when a row knows them.
std::string TransitionsAsOpenMs(const TransitionList& list);

}  // namespace orvalis
