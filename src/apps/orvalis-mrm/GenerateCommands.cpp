#include "Commands.h"

namespace orvalis_mrm {

void addGenerateCommands(CLI::App& app) { (void)app; }

}  // namespace orvalis_mrm
