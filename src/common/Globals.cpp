#include "common/Globals.h"

namespace orvalis {

bool g_prefsClosed = false;

}  // namespace orvalis
