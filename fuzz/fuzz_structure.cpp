// Bytes as the drug's structure, read as SMILES and as a molfile: each reading gives a molecule
// or the layer's own "could not be read" failure, nothing else. A molecule read has atoms, counts
// no element zero or fewer times, and the suggestions it gets name a change and their sites.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "structure/StructureSites.h"
#include "structure/TransformationSuggester.h"

namespace {

const structure::TransformationSuggester& suggester() {
  static const structure::TransformationSuggester instance;
  return instance;
}

std::optional<structure::Molecule> read(const std::string& text, bool molfile) {
  try {
    return molfile ? structure::Molecule::FromMolBlock(text) : structure::Molecule::FromSmiles(text);
  } catch (const platform::Error& e) {
    const std::string expected = molfile ? "the molfile could not be read" : "the SMILES could not be read";
    if (e.description().rfind(expected, 0) != 0) std::abort();
    return std::nullopt;
  }
}

void check(const structure::Molecule& molecule) {
  const auto elements = molecule.Elements();
  if (elements.empty()) std::abort();
  int heavy = 0;
  for (const auto& [symbol, n] : elements) {
    if (symbol.empty() || n <= 0) std::abort();
    if (symbol != "H") heavy += n;
  }
  if (molecule.HeavyAtomCount() < 0 || molecule.HeavyAtomCount() > heavy) std::abort();
  if (structure::HillFormula(elements).empty()) std::abort();
  for (const auto& s : suggester().Suggest(molecule)) {
    if (s.formula.empty() || s.count == 0 || s.name.empty() || s.reasons.empty()) std::abort();
    for (const auto& r : s.reasons)
      if (r.sites <= 0) std::abort();
  }
}

}  // namespace

// Read here, not in a child per input: libFuzzer sees the reader's coverage only in process.
// What RDKit loses on refused text is its own (fuzz/fuzz_structure.lsan.supp).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  structure::readMolfilesInProcess(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool molfile : {false, true})
    if (const auto molecule = read(text, molfile)) check(*molecule);
  return 0;
}
