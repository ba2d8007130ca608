#pragma once
// The host application object ("Velmora.application") and its method service.

#include <memory>
#include <string>

#include "host/HostApplication.h"
#include "host/HostMethodService.h"

namespace host::sim {

/// Opens method files into AcqMethod objects (MethodFile.h).
class MethodService final : public host::HostMethodService {
 public:
  /// @throw Error: the platform's file failures, or 321 for a file that is not a method.
  std::shared_ptr<host::HostAcqMethod> OpenMethod(const std::string& path) override;
};

/// The application: dispatch member 7 is its method service, the one member it offers.
class Application final : public host::HostApplication {
 public:
  /// @throw Error 438 for any member but kDispIdMethodService.
  platform::com::ObjectPtr GetProperty(int32_t dispId) override;

 private:
  std::shared_ptr<sim::MethodService> m_methods = std::make_shared<sim::MethodService>();
};

}  // namespace host::sim
