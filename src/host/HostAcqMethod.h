#pragma once
// An acquisition method opened in memory: device methods, duration, save.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ComponentModel.h"

namespace host {

/// Device-method kind of the mass spectrometer.
inline constexpr int32_t kDeviceKindMs = 0;

class HostAcqMethod : public virtual platform::com::Object {
 public:
  /// Writes the method, with every change so far, to `path`; the object stays usable.
  virtual void SaveAs(const std::string& path, bool flag) = 0;
  /// The method's total run time.
  virtual double GetDuration() = 0;
  /// Restarts the walk over the device methods.
  virtual void ResetDeviceMethods() = 0;
  /// The next device method and its kind (0: the mass spectrometer, a HostMsMethod).
  /// @throw Error once the device methods have run out.
  virtual void NextDeviceMethod(platform::com::ObjectPtr& method, int32_t& kind, int32_t& a, int32_t& b) = 0;
};

}  // namespace host
