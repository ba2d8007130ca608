#include "generation/MethodSaves.h"

#include <algorithm>
#include <utility>

namespace orvalis {

MethodSaves::MethodSaves(const std::shared_ptr<host::HostMethodService>& service, GenerationProgress* progress,
                         int64_t total, WrittenMethods& written)
    : m_batch(std::dynamic_pointer_cast<host::HostSaveBatch>(service)),
      m_progress(progress),
      m_total(total),
      m_written(written) {
  if (m_batch) m_batch->BeginSaveBatch();
}

MethodSaves::~MethodSaves() {
  try {
    commit();
  } catch (...) {
    // The run's own failure is the one reported; what was put in place is listed.
  }
}

void MethodSaves::saved(const std::string& path, int32_t count, int64_t done) {
  if (m_progress) m_progress->methodPrepared(done, m_total);
  const Held save{path, count, done};
  if (m_batch)
    m_held.push_back(save);
  else
    keep(std::span(&save, 1));
}

void MethodSaves::commit() {
  if (!m_batch) return;
  const auto batch = std::move(m_batch);
  const std::vector<Held> held = std::move(m_held);
  m_held.clear();
  int32_t placed = 0;
  const auto inPlace = [&] {
    return std::span(held).first(std::min(static_cast<std::size_t>(std::max(placed, 0)), held.size()));
  };
  try {
    batch->CommitSaveBatch(placed);
  } catch (...) {
    keep(inPlace());
    throw;
  }
  keep(inPlace());
}

void MethodSaves::keep(std::span<const Held> placed) {
  for (const Held& h : placed) {
    m_written.paths.push_back(h.path);
    m_written.counts.push_back(h.count);
  }
  if (m_progress)
    for (const Held& h : placed) m_progress->methodSaved(h.path, h.count, h.done, m_total);
}

}  // namespace orvalis
