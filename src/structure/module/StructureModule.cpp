// The structure module's entry point (StructureModule.h).

#include "structure/StructureModule.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) void orv_structure_suggest(
    structure::StructureFormat format, const std::string& text, structure::PhaseChoice phases,
    std::vector<structure::Suggestion>& rows) {
  // The structure first: an unreadable one fails before the rules are compiled.
  const structure::Molecule molecule = format == structure::StructureFormat::MolBlock
                                           ? structure::Molecule::FromMolBlock(text)
                                           : structure::Molecule::FromSmiles(text);
  const structure::TransformationSuggester suggester;
  rows = suggester.Suggest(molecule, phases);
}

extern "C" __attribute__((visibility("default"))) void orv_structure_products(
    structure::StructureFormat format, const std::string& text, int productCharge,
    std::unique_ptr<structure::ProductIonChooser>& chooser) {
  const structure::Molecule molecule = format == structure::StructureFormat::MolBlock
                                           ? structure::Molecule::FromMolBlock(text)
                                           : structure::Molecule::FromSmiles(text);
  const structure::TransformationSuggester suggester;
  chooser = structure::MakeProductIonChooser(molecule, suggester.Suggest(molecule), productCharge);
}

extern "C" __attribute__((visibility("default"))) void orv_structure_formula(structure::StructureFormat format,
                                                                            const std::string& text,
                                                                            structure::ParentFormula& formula) {
  const structure::Molecule molecule = format == structure::StructureFormat::MolBlock
                                           ? structure::Molecule::FromMolBlock(text)
                                           : structure::Molecule::FromSmiles(text);
  formula = structure::parentFormulaOf(molecule.Fragments());
}

// The program calls them through these types.
static_assert(std::is_same_v<decltype(&orv_structure_suggest), structure::SuggestFunction>);
static_assert(std::is_same_v<decltype(&orv_structure_products), structure::ProductsFunction>);
static_assert(std::is_same_v<decltype(&orv_structure_formula), structure::FormulaFunction>);
