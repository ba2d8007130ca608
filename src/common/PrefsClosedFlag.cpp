#include "common/PrefsClosedFlag.h"

namespace orvalis {

bool g_prefsClosed = false;

}  // namespace orvalis
