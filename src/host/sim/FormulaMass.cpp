#include "host/sim/FormulaMass.h"

namespace host::sim {

double FormulaCalculator::CalculateMass(const std::string& formula, int32_t option) {
  if (option == 1) return formulaMass(formula, MassKind::Monoisotopic);
  if (option == 0) return formulaMass(formula, MassKind::Average);
  return 0;
}

}  // namespace host::sim
