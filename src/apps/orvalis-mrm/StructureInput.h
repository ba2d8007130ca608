#pragma once
// The drug's structure on the command line: --smiles TEXT or --molfile FILE, shared by the
// commands that read it, and the structure module that reads it (loaded at first use).

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "generation/GenerationOptions.h"
#include "structure/TransformationSuggester.h"

namespace orvalis_mrm {

/// What the user gave; at most one of the two.
struct StructureOptions {
  std::optional<std::string> smiles;   ///< --smiles
  std::optional<std::string> molfile;  ///< --molfile, a file path
  bool given() const { return smiles || molfile; }
};

/// Adds --smiles and --molfile (they exclude each other).
void addStructureOptions(CLI::App* cmd, StructureOptions& options);

/// The rows the structure allows, read by RDKit in the structure module, which the first call
/// loads from the program's library folder. @throw platform::Error with RDKit's reason, the
/// file's failure, or what keeps the module from loading.
std::vector<structure::Suggestion> suggestFor(const StructureOptions& options, structure::PhaseChoice phases = {});

/// Each used offset of a run judged by its table line's count and formula, made of the reactions
/// the structure allows at sites of their own (structure::RowMatcher). A conjugate found only
/// at a carboxylic acid (acyl glucuronide, glycine, taurine) is not taken to keep the parent's
/// neutral loss shifted: that offset's common-neutral-loss transitions are left out unless
/// `allShifted`. @throw platform::Error as suggestFor.
orvalis::OffsetJudge structureJudge(const StructureOptions& options, bool allShifted);

}  // namespace orvalis_mrm
