#include "entry/MAPIModule.h"

#include "platform/Toolkit.h"

namespace MAPIModule {

bool IsKeyDown(int key) { return platform::toolkit().keyState(key) < 0; }

}  // namespace MAPIModule
