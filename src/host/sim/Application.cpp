#include "host/sim/Application.h"

#include <algorithm>

#include "host/sim/MethodFile.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"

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
      run->seen.clear();
    }
    if (run->seen.insert(saved).second) run->paths.push_back(saved);
  };
  method->pending = m_pending;
  return method;
}

void MethodService::BeginSaveBatch() {
  if (m_pending->batch) throw platform::makeError(platform::Failure::InvalidArgument, "a save batch is already open");
  m_pending->batch.emplace();
}

void MethodService::CommitSaveBatch(int32_t& placed) {
  placed = 0;
  if (!m_pending->batch) return;
  // The batch ends here whatever happens: later saves go to disk on their own again.
  struct Close {
    std::optional<platform::FileBatch>& batch;
    ~Close() { batch.reset(); }
  } close{m_pending->batch};
  try {
    m_pending->batch->commit();
  } catch (...) {
    placed = static_cast<int32_t>(m_pending->batch->placed());
    throw;
  }
  placed = static_cast<int32_t>(m_pending->batch->placed());
}

platform::com::ObjectPtr Application::GetProperty(int32_t dispId) {
  if (dispId == host::kDispIdMethodService) return m_methods;
  throw platform::Error(kErrNoSuchMember,
                        "Object doesn't support this property or method: member " + std::to_string(dispId));
}

}  // namespace host::sim
