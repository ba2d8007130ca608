#pragma once
// Told of each method of a run as it is saved: what the command line prints while a long run
// goes on. The dialog's progress goes through the toolkit instead.

#include <cstdint>
#include <string>

namespace orvalis {

class GenerationProgress {
 public:
  virtual ~GenerationProgress() = default;
  /// Method `done` of `total` (from 1) is saved under `path`, the name it keeps once the run
  /// ends, holding `count` transitions (IDA: inclusion entries offered).
  virtual void methodSaved(const std::string& path, int32_t count, int64_t done, int64_t total) = 0;
};

}  // namespace orvalis
