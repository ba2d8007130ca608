#include "platform/MemoryHint.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {
namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14 and later; older ones refuse it (EINVAL)
#endif

// Below this the faults saved do not pay for the call.
constexpr std::size_t kWorthAsking = 64 * 1024;

}  // namespace

void prepareForWriting(void* data, std::size_t bytes) noexcept {
  if (data == nullptr || bytes < kWorthAsking) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t to = (begin + bytes) & ~(page - 1);
  if (to <= from) return;
  (void)::madvise(reinterpret_cast<void*>(from), to - from, kPopulateWrite);
}

}  // namespace platform
