// Annotating a drug's product ions (FragmentAnnotator: every part freed by one to three cut
// bonds, then five fragments matched), against RDKit's own fragmentation of the same molecule
// over its single cuttable bonds, one fragmentOnBonds call and its pieces a bond.
#include <benchmark/benchmark.h>

#include <GraphMol/ChemTransforms/MolFragmenter.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include <memory>
#include <vector>

#include "structure/FragmentAnnotation.h"
#include "structure/StructureSites.h"

namespace {

// Paclitaxel, 62 heavy atoms, [M+H]+ 854.3387, with five of its product ions.
constexpr const char* kDrug =
    "CC1=C2[C@@]([C@]([C@H]([C@@H]3[C@]4([C@H](OC4)C[C@@H]([C@]3(C(=O)[C@@H]2OC(=O)C)C)O)OC(=O)C)OC(=O)c5ccccc5)"
    "(C[C@@H]1OC(=O)[C@H](O)[C@@H](NC(=O)c6ccccc6)c7ccccc7)O)(C)C";
constexpr double kFragments[] = {569.2381, 509.2170, 286.1074, 240.1019, 105.0335};

void annotate(benchmark::State& state) {
  const auto molecule = structure::Molecule::FromSmiles(kDrug);
  const auto graph = molecule.Graph();
  for (auto _ : state) {
    const structure::FragmentAnnotator annotator(graph, 1);
    std::size_t found = 0;
    for (const double mz : kFragments) found += annotator.Explain(mz, structure::FragmentAnnotator::ToleranceOf(mz)).size();
    benchmark::DoNotOptimize(found);
  }
}

void rdkitFragmentOnBonds(benchmark::State& state) {
  const std::unique_ptr<RDKit::ROMol> mol(RDKit::SmilesToMol(kDrug));
  std::vector<unsigned int> bonds;
  for (const auto* bond : mol->bonds())
    if (!bond->getIsAromatic() && bond->getBondType() != RDKit::Bond::TRIPLE) bonds.push_back(bond->getIdx());
  for (auto _ : state) {
    std::size_t pieces = 0;
    for (const unsigned int b : bonds) {
      const std::unique_ptr<RDKit::ROMol> cut(RDKit::MolFragmenter::fragmentOnBonds(*mol, {b}, false));
      pieces += RDKit::MolOps::getMolFrags(*cut).size();
    }
    benchmark::DoNotOptimize(pieces);
  }
}

}  // namespace

BENCHMARK(rdkitFragmentOnBonds)->Unit(benchmark::kMillisecond);
BENCHMARK(annotate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
