#include "host/sim/Application.h"

#include "host/sim/MethodFile.h"
#include "platform/Error.h"

namespace host::sim {

std::shared_ptr<host::HostAcqMethod> MethodService::OpenMethod(const std::string& path) { return loadMethodFile(path); }

platform::com::ObjectPtr Application::GetProperty(int32_t dispId) {
  if (dispId == host::kDispIdMethodService) return m_methods;
  throw platform::Error(kErrNoSuchMember,
                        "Object doesn't support this property or method: member " + std::to_string(dispId));
}

}  // namespace host::sim
