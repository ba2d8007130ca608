#pragma once
// The host application, found as the running "Velmora.application".

#include <cstdint>
#include <memory>
#include <string>

#include "host/HostMethodService.h"

namespace host {

/// Programmatic identifier of the host application.
inline constexpr const char* kHostApplicationProgId = "Velmora.application";
/// Dispatch member of the late-bound MethodService property.
inline constexpr int32_t kDispIdMethodService = 7;

class HostApplication : public virtual platform::com::Object {
 public:
  /// Late-bound property read by dispatch member; member 7 is the method service.
  /// @throw Error for an unknown member.
  virtual platform::com::ObjectPtr GetProperty(int32_t dispId) = 0;
  /// The method service, read as dispatch member 7.
  std::shared_ptr<HostMethodService> MethodService() {
    return platform::com::queryFace<HostMethodService>(GetProperty(kDispIdMethodService));
  }
};

}  // namespace host
