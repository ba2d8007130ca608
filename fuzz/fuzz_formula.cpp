// The formula grammar on arbitrary text: never a crash, never a negative or non-finite mass, the
// mass always agrees with the sum over the parsed terms, and no element of a formula counts more
// atoms than one count may say (2147483647), however nested groups multiply or repeats add up.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/sim/FormulaMass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace host::sim;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<FormulaTerm> terms;
  const bool parsed = formulaTerms(text, terms);
  for (MassKind kind : {MassKind::Monoisotopic, MassKind::Average}) {
    const double mass = formulaMass(text, kind);
    if (!std::isfinite(mass) || mass < 0) std::abort();
    if (!parsed) {
      if (mass != 0) std::abort();
      continue;
    }
    double sum = 0;
    std::vector<double> perElement(kElementCount + 1, 0.0);
    for (const auto& t : terms) {
      sum += t.count * elementMass(t.element, kind);
      perElement[static_cast<std::size_t>(t.element)] += t.count;
    }
    for (double n : perElement)
      if (!(n <= 2147483647.0)) std::abort();
    if (std::isfinite(sum) && std::fabs(sum - mass) > 1e-9 * sum) std::abort();
  }
  return 0;
}
