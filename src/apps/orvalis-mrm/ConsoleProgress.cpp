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

void ConsoleProgress::showLine() {
  // The last method built takes the line away: what follows (the commit, the "wrote" lines) ends the run.
  if (!m_terminal || m_prepared >= m_total) return;
  std::cerr << "orvalis-mrm: " << m_prepared << " of " << m_total << " methods written" << std::flush;
  m_lineShown = true;
}

void ConsoleProgress::methodPrepared(int64_t done, int64_t total) {
  m_prepared = done;
  m_total = total;
  clearLine();
  showLine();
}

void ConsoleProgress::methodSaved(const std::string& path, int32_t count, int64_t, int64_t) {
  clearLine();
  std::cout << "wrote " << path << " (" << m_describeCount(count) << ")\n" << std::flush;
  // A host that saves each method at once tells of it between two methods being built.
  showLine();
}

}  // namespace orvalis_mrm
