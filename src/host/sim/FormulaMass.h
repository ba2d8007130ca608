#pragma once
// The host's formula mass calculator over the element table and grammar of chemistry/Elements.h
// (whose names it offers here too, as the host's own).

#include <cstdint>
#include <string>

#include "chemistry/Elements.h"
#include "host/FormulaMassCalculator.h"

namespace host::sim {

using chemistry::elementMass;
using chemistry::elementNumber;
using chemistry::formulaMass;
using chemistry::formulaTerms;
using chemistry::FormulaTerm;
using chemistry::kElementCount;
using chemistry::kMaxFormulaNesting;
using chemistry::MassKind;
using chemistry::unknownElementSymbol;

/// The host's "Velmora.FormulaMassCalculator": option 1 monoisotopic, 0 average, any other 0.
class FormulaCalculator final : public host::FormulaMassCalculator {
 public:
  double CalculateMass(const std::string& formula, int32_t option) override;
};

}  // namespace host::sim
