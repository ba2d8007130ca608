#pragma once
// The one module-wide flag shared by the entry class and the preferences dialog.

namespace orvalis {

/// Set by the dialog's Close button; cleared at the start of ProcessActive.
extern bool g_prefsClosed;

}  // namespace orvalis
