#include "platform/DescriptorStream.h"

#include <cstring>
#include <string_view>

#include "platform/ReplaceSteps.h"

namespace platform {

DescriptorStream::Buffer::Buffer(int descriptor) : fd(descriptor) { setp(room.data(), room.data() + room.size()); }

bool DescriptorStream::Buffer::drain() {
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(room.data(), room.data() + room.size());
  if (error == 0 && !pending.empty()) error = detail::writeAll(fd, pending);
  return error == 0;
}

DescriptorStream::Buffer::int_type DescriptorStream::Buffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorStream::Buffer::xsputn(const char* s, std::streamsize n) {
  const auto size = static_cast<std::size_t>(n);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }
  // A piece larger than the room left goes out after what is buffered, unbuffered.
  if (!drain()) return 0;
  if (size < room.size()) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }
  error = detail::writeAll(fd, std::string_view(s, size));
  return error == 0 ? n : 0;
}

int DescriptorStream::Buffer::sync() { return drain() ? 0 : -1; }

DescriptorStream::DescriptorStream(int fd) : std::ostream(nullptr), m_buffer(fd) { rdbuf(&m_buffer); }

}  // namespace platform
