#pragma once
// An output stream over an open file descriptor: what a writer that works piece by piece (an
// export of a million rows) writes into a file, a pipe or a device without holding its text.

#include <array>
#include <ostream>
#include <streambuf>

namespace platform {

/// Writes into the descriptor in pieces of 64 KiB. The first failed write is kept (error()) and
/// ends the writing: the stream's badbit is then set and later bytes are dropped. The descriptor
/// stays open; the destructor writes nothing, so call flush() and check error().
class DescriptorStream : public std::ostream {
 public:
  explicit DescriptorStream(int fd);

  /// The errno of the first failed write, 0 when every write so far succeeded.
  int error() const { return m_buffer.error; }

 private:
  struct Buffer : std::streambuf {
    explicit Buffer(int descriptor);
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    bool drain();

    int fd;
    int error = 0;
    std::array<char, 64 * 1024> room{};
  };
  Buffer m_buffer;
};

}  // namespace platform
