#pragma once
// One mass range of an experiment: one MRM transition.

#include <cstdint>
#include <memory>
#include <string>

#include "host/HostParameterTable.h"

namespace host {

class HostMassRange : public virtual platform::com::Object {
 public:
  /// Dwell time in ms.
  virtual void SetDwellTime(double value) = 0;
  /// Q1 m/z, middle mass, Q3 m/z.
  virtual void SetMasses(double q1, double middle, double q3) = 0;
  virtual std::shared_ptr<HostParameterTable> GetParameterTable() = 0;
};

}  // namespace host
