#pragma once
// What a test body wrote to a C++ stream (std::cerr, std::cout), and descriptor 1 sent into a
// file for a while: the command-line pieces write to both.

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace test {

/// Takes `stream`'s place until destroyed and keeps what was written to it.
class StreamCapture {
 public:
  explicit StreamCapture(std::ostream& stream) : m_stream(stream), m_previous(stream.rdbuf(m_text.rdbuf())) {}
  ~StreamCapture() { m_stream.rdbuf(m_previous); }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;
  std::string text() const { return m_text.str(); }

 private:
  std::ostream& m_stream;
  std::ostringstream m_text;
  std::streambuf* m_previous;
};

/// Descriptor 1 goes to `path` (opened for writing) until destroyed.
class StandardOutputTo {
 public:
  explicit StandardOutputTo(const std::string& path) : m_saved(::dup(STDOUT_FILENO)) {
    std::cout.flush();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_saved < 0 || fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) throw std::runtime_error("cannot send stdout to " + path);
    ::close(fd);
  }
  ~StandardOutputTo() {
    ::dup2(m_saved, STDOUT_FILENO);
    ::close(m_saved);
  }
  StandardOutputTo(const StandardOutputTo&) = delete;
  StandardOutputTo& operator=(const StandardOutputTo&) = delete;

 private:
  int m_saved;
};

}  // namespace test
