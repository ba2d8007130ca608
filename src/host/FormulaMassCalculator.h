#pragma once
// Masses of chemical formulas.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ComponentModel.h"

namespace host {

inline constexpr const char* kFormulaMassCalculatorProgId = "Velmora.FormulaMassCalculator";

class FormulaMassCalculator : public virtual platform::com::Object {
 public:
  /// The formula's mass: option 1 monoisotopic, 0 average; 0 when the formula cannot be read.
  virtual double CalculateMass(const std::string& formula, int32_t option) = 0;
};

}  // namespace host
