#include "Commands.h"

namespace velmora {

void addScriptCommands(CLI::App& app) { (void)app; }
int runMainWindow(int, char**) { return 0; }

}  // namespace velmora
