#pragma once
// The "wrote ..." line of each method once it is in place, and on a terminal a progress line on
// standard error, rewritten in place as the methods are built, that never reaches redirected
// output.

#include <functional>
#include <string>

#include "generation/GenerationProgress.h"

namespace orvalis_mrm {

class ConsoleProgress final : public orvalis::GenerationProgress {
 public:
  /// `describeCount` words a method's count ("4 transitions", "5 inclusion entries").
  /// The progress line is shown only when standard error is a terminal.
  explicit ConsoleProgress(std::function<std::string(int32_t)> describeCount);
  /// Takes the progress line away, so that what follows starts on a clean line.
  ~ConsoleProgress() override;
  ConsoleProgress(const ConsoleProgress&) = delete;
  ConsoleProgress& operator=(const ConsoleProgress&) = delete;

  void methodPrepared(int64_t done, int64_t total) override;
  void methodSaved(const std::string& path, int32_t count, int64_t done, int64_t total) override;

 private:
  void clearLine();
  void showLine();

  std::function<std::string(int32_t)> m_describeCount;
  bool m_terminal = false;
  bool m_lineShown = false;
  int64_t m_prepared = 0, m_total = 0;  ///< the last methodPrepared
};

}  // namespace orvalis_mrm
