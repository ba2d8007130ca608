#pragma once
// Standard output that keeps the reason of a failed write: a command whose output is lost (a full
// disk, a closed descriptor) must not end with success. Both programs' mains hold one.

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string_view>
#include <system_error>

#include "apps/RunCommandLine.h"

namespace apps {

/// Whether the running command's standard output only tells what it saved (the names of what it
/// wrote): a failed write of that report is said, but leaves the command's status as it is, so
/// that a script does not retry a save that was done (and add a row twice). Set by such commands.
inline bool& outputOnlyReports() {
  static bool reports = false;
  return reports;
}

/// Takes std::cout's place until destroyed and writes to descriptor 1 itself, remembering the
/// errno of the first write that failed; what follows a failure is dropped.
class CheckedOutput : public std::streambuf {
 public:
  CheckedOutput() : m_previous(std::cout.rdbuf(this)) { setp(m_buffer, m_buffer + sizeof m_buffer); }
  ~CheckedOutput() override {
    drain();
    std::cout.rdbuf(m_previous);
  }
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  /// Writes what is still buffered. The errno of the first failed write, 0 when all went out.
  int finish() {
    std::cout.flush();
    drain();
    return m_error;
  }

  /// `status` as the program ends: a failed write of the output is told on standard error (after
  /// a failed command's own message) and turns success into status 1, but for a command whose
  /// output only reports its saves (outputOnlyReports).
  int exitStatus(std::string_view program, int status) {
    const int error = finish();
    if (error == 0) return status;
    if (status == 0 && outputOnlyReports()) {
      printMessage(program, "standard output could not be written: what it tells of the saves is cut short, but "
                            "everything was saved\n" + std::generic_category().message(error));
      return status;
    }
    printMessage(program, "standard output could not be written: what it shows is cut short\n" +
                                std::generic_category().message(error));
    return status == 0 ? 1 : status;
  }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* p = pbase();
    const char* end = pptr();
    setp(m_buffer, m_buffer + sizeof m_buffer);
    if (m_error != 0) return false;
    while (p < end) {
      const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(end - p));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        m_error = n < 0 ? errno : ENOSPC;
        return false;
      }
      p += n;
    }
    return true;
  }

  std::streambuf* m_previous;
  int m_error = 0;
  char m_buffer[8192];
};

}  // namespace apps
