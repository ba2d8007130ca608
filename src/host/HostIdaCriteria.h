#pragma once
// The IDA criteria of a period; criteria that carry an inclusion list also offer HostInclusionList.

#include <cstdint>
#include <memory>
#include <string>

#include "host/HostInclusionList.h"
#include "platform/Variant.h"

namespace host {

class HostIdaCriteria : public virtual platform::com::Object {
 public:
  /// Sets criterion `code` (the plug-in sets 123 to the 16-bit integer 1).
  virtual void SetCriterion(int32_t code, const platform::Variant& value) = 0;
};

}  // namespace host
