#pragma once
// Told of each method of a run as it is built and again once it is in place: what the command
// line prints while a long run goes on. The dialog's progress goes through the toolkit instead.

#include <cstdint>
#include <string>

namespace orvalis {

class GenerationProgress {
 public:
  virtual ~GenerationProgress() = default;
  /// Method `done` of `total` (from 1) is built and handed to the host, which saves it at once
  /// or holds it for the run's commit; methodSaved tells when it is in place.
  virtual void methodPrepared(int64_t done, int64_t total) = 0;
  /// Method `done` of `total` is in place under `path`, the name it keeps once the run ends,
  /// holding `count` transitions (IDA: the inclusion entries the host took). Told only of the
  /// methods placed: a commit that fails leaves the others untold.
  virtual void methodSaved(const std::string& path, int32_t count, int64_t done, int64_t total) = 0;
};

}  // namespace orvalis
