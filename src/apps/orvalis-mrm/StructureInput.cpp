#include "StructureInput.h"

#include "platform/FileIO.h"

namespace orvalis_mrm {

void addStructureOptions(CLI::App* cmd, StructureOptions& options) {
  auto* smiles = cmd->add_option("--smiles", options.smiles, "the drug's structure as SMILES")->type_name("SMILES");
  auto* molfile = cmd->add_option("--molfile", options.molfile, "the drug's structure as a molfile")->type_name("FILE");
  smiles->excludes(molfile);
}

structure::Molecule readStructure(const StructureOptions& options) {
  if (options.molfile) return structure::Molecule::FromMolBlock(platform::readWholeFile(*options.molfile));
  return structure::Molecule::FromSmiles(options.smiles.value_or(std::string()));
}

}  // namespace orvalis_mrm
