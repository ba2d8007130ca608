#pragma once
// A named parameter of a mass range ("CE"): its limits and its start and stop values.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ComponentModel.h"

namespace host {

class HostParameter : public virtual platform::com::Object {
 public:
  /// The allowed range of the value.
  virtual void GetLimits(float& min, float& max) = 0;
  /// @throw Error when the value lies outside the limits.
  virtual void SetStartValue(float value) = 0;
  virtual void SetStopValue(float value) = 0;
};

}  // namespace host
