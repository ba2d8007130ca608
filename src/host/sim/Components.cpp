#include "host/sim/Components.h"

namespace host::sim {

void registerComponents() {}

}  // namespace host::sim
