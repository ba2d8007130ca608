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
  // Not owned: a method kept beyond its service saves on its own, not into a batch nobody commits.
  method->pending = m_pending;
  return method;
}

void MethodService::BeginSaveBatch() {
  if (m_pending->batch) throw platform::makeError(platform::Failure::InvalidArgument, "a save batch is already open");
  m_pending->batch.emplace();
  m_pending->staged.clear();
}

void MethodService::CommitSaveBatch(int32_t& placed) {
  placed = 0;
  if (!m_pending->batch) return;
  // The batch ends here whatever happens: later saves go to disk on their own again.
  struct Close {
    PendingSaves& pending;
    ~Close() {
      pending.batch.reset();
      pending.staged.clear();
    }
  } close{*m_pending};
  // Only the files put in place are told of: those after a failed one stay old and unrecorded.
  const auto tellPlaced = [&] {
    placed = static_cast<int32_t>(m_pending->batch->placed());
    const auto n = std::min(m_pending->batch->placed(), m_pending->staged.size());
    for (std::size_t i = 0; i < n; ++i) {
      const auto& [onSaved, path] = m_pending->staged[i];
      if (onSaved) onSaved(path);
    }
  };
  try {
    m_pending->batch->commit();
  } catch (...) {
    tellPlaced();
    throw;
  }
  tellPlaced();
}

platform::com::ObjectPtr Application::GetProperty(int32_t dispId) {
  if (dispId == host::kDispIdMethodService) return m_methods;
  throw platform::Error(kErrNoSuchMember,
                        "Object doesn't support this property or method: member " + std::to_string(dispId));
}

}  // namespace host::sim
