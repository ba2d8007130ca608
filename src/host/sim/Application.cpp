#include "host/sim/Application.h"

#include <algorithm>

#include "host/sim/MethodFile.h"
#include "platform/Error.h"

namespace host::sim {

std::shared_ptr<host::HostAcqMethod> MethodService::OpenMethod(const std::string& path) {
  auto method = loadMethodFile(path);
  // The record outlives no service: a method kept beyond its service saves unrecorded.
  method->onSaved = [record = std::weak_ptr<SavedRun>(m_saved), serial = ++m_opened](const std::string& saved) {
    auto run = record.lock();
    if (!run) return;
    if (run->opener != serial) {
      run->opener = serial;
      run->paths.clear();
    }
    if (std::find(run->paths.begin(), run->paths.end(), saved) == run->paths.end()) run->paths.push_back(saved);
  };
  return method;
}

platform::com::ObjectPtr Application::GetProperty(int32_t dispId) {
  if (dispId == host::kDispIdMethodService) return m_methods;
  throw platform::Error(kErrNoSuchMember,
                        "Object doesn't support this property or method: member " + std::to_string(dispId));
}

}  // namespace host::sim
