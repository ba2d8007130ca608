#pragma once
// Hints to the system about memory that is about to be filled.

#include <cstddef>

namespace platform {

/// Asks the system to map the whole pages inside [data, data + bytes) for writing now, in one
/// call, instead of one page fault for each page when it is first written (on Linux about 1 us
/// less a page). For large buffers that will be filled soon; only a hint: a small buffer, or a
/// system without it, is left as it is.
void prepareForWriting(void* data, std::size_t bytes) noexcept;

}  // namespace platform
