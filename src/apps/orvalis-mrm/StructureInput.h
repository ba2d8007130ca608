#pragma once
// The drug's structure on the command line: --smiles TEXT or --molfile FILE, shared by the
// commands that read it, and the structure module that reads it (loaded at first use).

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "generation/GenerationOptions.h"
#include "structure/ParentFormula.h"
#include "structure/TransformationSuggester.h"

namespace orvalis_mrm {

/// What the user gave; at most one of the two.
struct StructureOptions {
  std::optional<std::string> smiles;   ///< --smiles
  std::optional<std::string> molfile;  ///< --molfile, a file path
  bool given() const { return smiles || molfile; }
  /// The option given, for messages.
  const char* name() const { return molfile ? "--molfile" : "--smiles"; }
};

/// Adds --smiles and --molfile (they exclude each other).
void addStructureOptions(CLI::App* cmd, StructureOptions& options);

/// The rows the structure allows, read by RDKit in the structure module, which the first call
/// loads from the program's library folder. @throw platform::Error with RDKit's reason, the
/// file's failure, or what keeps the module from loading.
std::vector<structure::Suggestion> suggestFor(const StructureOptions& options, structure::PhaseChoice phases = {});

/// The parent's neutral formula from the structure's largest fragment (structure::ParentFormula).
/// @throw platform::Error as suggestFor.
structure::ParentFormula parentFormulaFor(const StructureOptions& options);

/// Each used offset of a run judged by its table line's count and formula, made of the reactions
/// the structure allows at sites of their own (structure::RowMatcher). A conjugate found only
/// at a carboxylic acid (acyl glucuronide, glycine, taurine) is not taken to keep the parent's
/// neutral loss shifted: that offset's common-neutral-loss transitions are left out unless
/// `allShifted`. @throw platform::Error as suggestFor.
orvalis::OffsetJudge structureJudge(const StructureOptions& options, bool allShifted);

/// Each metabolite's products of each parent fragment chosen by the structure
/// (structure::ProductIonChooser): the fragment unchanged where the parts that explain it hold
/// none of the row's change, shifted where they hold it, both where it is not clear.
/// `productCharge` is the fragments' charge. @throw platform::Error as suggestFor.
orvalis::ProductJudge productJudge(const StructureOptions& options, int32_t productCharge);

}  // namespace orvalis_mrm
