#include "Commands.h"

namespace velmora {

void addMethodCommands(CLI::App& app) { (void)app; }


}  // namespace velmora
