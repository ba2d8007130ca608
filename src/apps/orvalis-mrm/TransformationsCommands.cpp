#include "Commands.h"

namespace orvalis_mrm {

void addTransformationsCommands(CLI::App& app) { (void)app; }

}  // namespace orvalis_mrm
