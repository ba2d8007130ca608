#pragma once
// The named parameters of one mass range.

#include <cstdint>
#include <memory>
#include <string>

#include "host/HostParameter.h"

namespace host {

class HostParameterTable : public virtual platform::com::Object {
 public:
  /// The parameter called `name`; `index` receives its position. @throw Error when there is none.
  virtual std::shared_ptr<HostParameter> FindParameter(const std::string& name, int32_t& index) = 0;
};

}  // namespace host
