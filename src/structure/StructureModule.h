#pragma once
// The structure layer as the command line meets it: a module of its own (the layer and RDKit),
// loaded when a command first reads a structure, so that the other commands start without
// loading RDKit's libraries. The types cross as they are: the program and the module are built
// together and share the platform library (and its Error).

#include <string>
#include <vector>

#include <memory>

#include "structure/ParentFormula.h"
#include "structure/ProductIonChoice.h"
#include "structure/TransformationSuggester.h"

namespace structure {

/// How the structure's text is written.
enum class StructureFormat { Smiles, MolBlock };

/// The module's first entry point: the rows the structure allows (TransformationSuggester with
/// the built-in rules), into `rows`. The rows point into the module's rule table, so the module
/// stays loaded. @throw platform::Error as Molecule::FromSmiles / FromMolBlock.
using SuggestFunction = void (*)(StructureFormat format, const std::string& text, PhaseChoice phases,
                                 std::vector<Suggestion>& rows);

/// The entry point's symbol name.
inline constexpr const char* kSuggestSymbol = "orv_structure_suggest";

/// The second entry point: the chooser of each metabolite's product ions (ProductIonChoice.h) over
/// the structure and the rows it allows, for product ions of charge `productCharge`, into
/// `chooser`. It points into the module's rule table, so the module stays loaded.
/// @throw platform::Error as Molecule::FromSmiles / FromMolBlock.
using ProductsFunction = void (*)(StructureFormat format, const std::string& text, int productCharge,
                                  std::unique_ptr<ProductIonChooser>& chooser);

/// The second entry point's symbol name.
inline constexpr const char* kProductsSymbol = "orv_structure_products";

/// The third entry point: the parent's neutral formula (parentFormulaOf over the structure's
/// fragments), into `formula`. @throw platform::Error as Molecule::FromSmiles / FromMolBlock.
using FormulaFunction = void (*)(StructureFormat format, const std::string& text, ParentFormula& formula);

/// The third entry point's symbol name.
inline constexpr const char* kFormulaSymbol = "orv_structure_formula";

}  // namespace structure
