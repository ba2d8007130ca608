#include "ScriptCall.h"

#include <vector>

#include "platform/ComponentModel.h"
#include "platform/Variant.h"

namespace velmora {

void callScript(const std::string& progId, const std::string& operation) {
  auto script = platform::com::queryFace<platform::com::Dispatch>(platform::com::createInstance(progId));
  std::vector<platform::Variant> args;
  script->Invoke(operation, args);
}

}  // namespace velmora
