#pragma once
// The module-wide flag that the preferences dialog's Close button sets and the entry class reads.

namespace orvalis {

/// Set by the dialog's Close button; cleared at the start of ProcessActive.
extern bool g_prefsClosed;

}  // namespace orvalis
