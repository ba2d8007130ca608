// The chemistry's readers on arbitrary text (formulas, transformation formulas, adducts, CE
// equations): never a crash; a molecule formula holds what the formula grammar parsed, its Hill
// text reads back as itself, and an adduct's notation reads back as the same adduct.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chemistry/Adduct.h"
#include "chemistry/CollisionEnergyEquation.h"
#include "chemistry/Elements.h"
#include "chemistry/MoleculeFormula.h"
#include "chemistry/TransformationFormula.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace chemistry;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto f = MoleculeFormula::parse(text)) {
    if (formulaMass(text, MassKind::Monoisotopic) == 0 && !f->empty() && f->monoisotopicMass() != 0) std::abort();
    if (f->firstNegative() != 0) std::abort();
    const std::string hill = f->text();
    if (!hill.empty() && MoleculeFormula::parse(hill) != f) std::abort();
  }
  if (const auto t = MoleculeFormula::parseTransformation(text)) (void)t->text();
  // The parts and their joins are the text again, each formula within its part.
  const auto parts = transformationParts(text);
  if (parts.empty() || parts.front().subtracted) std::abort();
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += parts[i].subtracted ? '-' : '+';
    joined += parts[i].text;
    if (parts[i].text.find(parts[i].formula) == std::string_view::npos) std::abort();
  }
  if (joined != text) std::abort();
  (void)transformationFormulaProblem(text);

  if (const auto a = Adduct::parse(text)) {
    if (a->charge() == 0 || std::abs(a->charge()) > kMaxCharge) std::abort();
    const auto again = Adduct::parse(a->notation());
    if (!again || again->notation() != a->notation() || again->charge() != a->charge()) std::abort();
    const MoleculeFormula water = *MoleculeFormula::parse("H2O");
    if (const auto ion = a->ionFormula(water); ion && !std::isfinite(a->mz(*ion))) std::abort();
  }
  if (const auto eq = CollisionEnergyEquation::parse(text)) {
    if (!std::isfinite(eq->slope()) || !std::isfinite(eq->intercept())) std::abort();
    (void)eq->at(500);
  }
  return 0;
}
