#include "ConsoleProgress.h"

#include <unistd.h>

#include <iostream>

namespace orvalis_mrm {

namespace {
// Back to the start of the line and erase it (VT100, which every terminal emulator follows).
constexpr const char* kEraseLine = "\r\033[K";
}  // namespace

ConsoleProgress::ConsoleProgress(std::function<std::string(int32_t)> describeCount)
    : m_describeCount(std::move(describeCount)), m_terminal(::isatty(STDERR_FILENO) == 1) {}

ConsoleProgress::~ConsoleProgress() { clearLine(); }

void ConsoleProgress::clearLine() {
  if (!m_lineShown) return;
  std::cerr << kEraseLine << std::flush;
  m_lineShown = false;
}

void ConsoleProgress::methodSaved(const std::string& path, int32_t count, int64_t done, int64_t total) {
  clearLine();
  std::cout << "wrote " << path << " (" << m_describeCount(count) << ")\n" << std::flush;
  if (!m_terminal || done >= total) return;
  std::cerr << "orvalis-mrm: " << done << " of " << total << " methods written" << std::flush;
  m_lineShown = true;
}

}  // namespace orvalis_mrm
