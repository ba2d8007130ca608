#include "apps/CheckedOutput.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <system_error>

#include "apps/RunCommandLine.h"

namespace apps {

bool& outputOnlyReports() {
  static bool reports = false;
  return reports;
}

CheckedOutput::CheckedOutput() : m_previous(std::cout.rdbuf(this)) { setp(m_buffer, m_buffer + sizeof m_buffer); }

CheckedOutput::~CheckedOutput() {
  drain();
  std::cout.rdbuf(m_previous);
}

int CheckedOutput::finish() {
  std::cout.flush();
  drain();
  return m_error;
}

int CheckedOutput::exitStatus(std::string_view program, int status) {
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

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int CheckedOutput::sync() { return drain() ? 0 : -1; }

bool CheckedOutput::drain() {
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

}  // namespace apps
