#pragma once
// Opens acquisition-method files.

#include <cstdint>
#include <memory>
#include <string>

#include "host/HostAcqMethod.h"

namespace host {

class HostMethodService : public virtual platform::com::Object {
 public:
  /// The method in the file at `path`, in memory. @throw Error (missing file, not a method, ...).
  virtual std::shared_ptr<HostAcqMethod> OpenMethod(const std::string& path) = 0;
};

}  // namespace host
