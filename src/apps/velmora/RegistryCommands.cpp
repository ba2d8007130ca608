#include "Commands.h"

namespace velmora {

void addRegistryCommands(CLI::App& app) { (void)app; }


}  // namespace velmora
