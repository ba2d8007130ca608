#pragma once
// The drug's structure on the command line: --smiles TEXT or --molfile FILE, shared by the
// commands that read it.

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "structure/StructureSites.h"

namespace orvalis_mrm {

/// What the user gave; at most one of the two.
struct StructureOptions {
  std::optional<std::string> smiles;   ///< --smiles
  std::optional<std::string> molfile;  ///< --molfile, a file path
  bool given() const { return smiles || molfile; }
};

/// Adds --smiles and --molfile (they exclude each other).
void addStructureOptions(CLI::App* cmd, StructureOptions& options);

/// The structure read by RDKit. @throw platform::Error with RDKit's reason, or the file's failure.
structure::Molecule readStructure(const StructureOptions& options);

}  // namespace orvalis_mrm
