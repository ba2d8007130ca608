#pragma once
// One period of the MS method; an IDA period also offers HostIdaPeriod.

#include <cstdint>
#include <memory>
#include <string>

#include "host/HostExperiment.h"
#include "host/HostIdaCriteria.h"

namespace host {

class HostPeriod : public virtual platform::com::Object {
 public:
  virtual std::shared_ptr<HostExperiment> GetExperiment(int32_t index) = 0;
  virtual void SetDuration(double value) = 0;
};

/// The IDA face of a period (queried with platform::com::queryFace<HostIdaPeriod>).
class HostIdaPeriod : public virtual platform::com::Object {
 public:
  /// Non-zero when the period carries IDA criteria.
  virtual int32_t HasIdaCriteria() = 0;
  virtual std::shared_ptr<HostIdaCriteria> GetIdaCriteria() = 0;
};

}  // namespace host
