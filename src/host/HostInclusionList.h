#pragma once
// The inclusion-list face of IDA criteria.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ComponentModel.h"

namespace host {

class HostInclusionList : public virtual platform::com::Object {
 public:
  /// One inclusion-list entry for `mass`, with three further values (the plug-in passes 1, 0, 0).
  virtual void AddInclusionEntry(double mass, int32_t a, int32_t b, int32_t c) = 0;
};

}  // namespace host
