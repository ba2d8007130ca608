#pragma once
// One experiment of a period: its scan type and mass ranges.

#include <cstdint>
#include <memory>
#include <string>

#include "host/HostMassRange.h"

namespace host {

/// Scan type of an MRM experiment.
inline constexpr int16_t kScanTypeMrm = 4;

class HostExperiment : public virtual platform::com::Object {
 public:
  virtual int16_t GetScanType() = 0;
  virtual void ClearMassRanges() = 0;
  /// Mass range `index`. After ClearMassRanges, asking 0, 1, 2, ... in turn creates each one.
  /// @throw Error for an index that is neither an existing range nor the next one.
  virtual std::shared_ptr<HostMassRange> GetMassRange(int32_t& index) = 0;
};

}  // namespace host
