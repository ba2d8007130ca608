#pragma once
// The "wrote ..." line of each method as it is saved, and on a terminal a progress line on
// standard error that is rewritten in place and never reaches redirected output.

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

  void methodSaved(const std::string& path, int32_t count, int64_t done, int64_t total) override;

 private:
  void clearLine();

  std::function<std::string(int32_t)> m_describeCount;
  bool m_terminal = false;
  bool m_lineShown = false;
};

}  // namespace orvalis_mrm
