#pragma once
// The mass spectrometer's device method: its periods.

#include <cstdint>
#include <memory>
#include <string>

#include "host/HostPeriod.h"

namespace host {

class HostMsMethod : public virtual platform::com::Object {
 public:
  virtual std::shared_ptr<HostPeriod> GetPeriod(int32_t index) = 0;
  virtual int32_t GetPeriodCount() = 0;
  virtual void DeletePeriod(int32_t index) = 0;
};

}  // namespace host
