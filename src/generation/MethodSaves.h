#pragma once
// The saves of one builder run, and who hears of them: held for one commit where the host
// can, final at once where it cannot.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "generation/GenerationProgress.h"
#include "host/HostMethodService.h"
#include "host/HostSaveBatch.h"

namespace orvalis {

/// The methods a run put in place (or that a trial run would), in order.
struct WrittenMethods {
  std::vector<std::string> paths;  ///< where each method went
  std::vector<int32_t> counts;     ///< its transitions (IDA: inclusion entries the host took)
};

/// With a host that holds saves for one commit, the methods reach the disk together at commit()
/// and only then count as written and are told as saved; without it each save is final at once.
/// A run that fails part way commits what it saved before the failure.
class MethodSaves {
 public:
  /// `service` null: nothing is held. `progress` null: nobody is told.
  MethodSaves(const std::shared_ptr<host::HostMethodService>& service, GenerationProgress* progress, int64_t total,
              WrittenMethods& written);
  ~MethodSaves();
  MethodSaves(const MethodSaves&) = delete;
  MethodSaves& operator=(const MethodSaves&) = delete;

  /// Method `done` (from 1) was saved under `path`: in place now, or held for the commit.
  void saved(const std::string& path, int32_t count, int64_t done);
  /// Puts the held saves in place; the methods placed are written (the point to report each).
  /// @throw Error as the host's commit, after listing what it placed.
  void commit();

 private:
  struct Held {
    std::string path;
    int32_t count;
    int64_t done;
  };
  // Saves in place: listed first, then told.
  void keep(std::span<const Held> placed);

  std::shared_ptr<host::HostSaveBatch> m_batch;
  GenerationProgress* m_progress;
  int64_t m_total;
  std::vector<Held> m_held;
  WrittenMethods& m_written;
};

}  // namespace orvalis
