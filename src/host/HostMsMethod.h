#pragma once
// The mass spectrometer's device method: its periods, and on hosts that offer it, its polarity.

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

/// The ions an MS method acquires.
enum class Polarity : int16_t {
  Positive = 0,  ///< positive ions (what a method without a polarity acquires)
  Negative = 1,  ///< negative ions
};

/// The polarity face of an MS method (queried with platform::com::queryFace<HostMsPolarity>).
class HostMsPolarity : public virtual platform::com::Object {
 public:
  virtual Polarity GetPolarity() = 0;
  virtual void SetPolarity(Polarity polarity) = 0;
};

}  // namespace host
