// Suggesting the transformation table for a drug of about 60 heavy atoms (rifampicin, 59),
// against RDKit in the same run reading the same SMILES and matching one SMARTS (aromatic C-H,
// the first rule). Both compile their patterns once, outside the loop, as the command does
// before it reads the structure; a third figure counts compiling the whole rule table too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "structure/TransformationSuggester.h"

namespace {

// Rifampicin, C43H58N4O12, written without stereochemistry (the rules do not look at it).
const std::string kRifampicin =
    "CC1C=CC=C(C(=O)NC2=C(C(=C3C(=C2O)C(=C(C4=C3C(=O)C(O4)(OC=CC(C(C(C(C(C(C1O)C)O)C)OC(=O)C)C)OC)C)C)O)O)"
    "C=NN5CCN(CC5)C)C";

void checkDrug() {
  const auto molecule = structure::Molecule::FromSmiles(kRifampicin);
  if (structure::HillFormula(molecule.Elements()) != "C43H58N4O12" || molecule.HeavyAtomCount() != 59) std::abort();
}

void BM_BaselineParseAndMatchOneSmarts(benchmark::State& state) {
  checkDrug();
  const structure::SitePattern pattern("[cH]");
  for (auto _ : state) {
    const auto molecule = structure::Molecule::FromSmiles(kRifampicin);
    benchmark::DoNotOptimize(pattern.CountSites(molecule));
  }
}
BENCHMARK(BM_BaselineParseAndMatchOneSmarts)->Unit(benchmark::kMicrosecond);

void BM_SuggestTable(benchmark::State& state) {
  const structure::TransformationSuggester suggester;
  for (auto _ : state) {
    const auto molecule = structure::Molecule::FromSmiles(kRifampicin);
    auto rows = suggester.Suggest(molecule);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_SuggestTable)->Unit(benchmark::kMicrosecond);

void BM_SuggestTableWithRulesCompiled(benchmark::State& state) {
  for (auto _ : state) {
    const structure::TransformationSuggester suggester;
    const auto molecule = structure::Molecule::FromSmiles(kRifampicin);
    auto rows = suggester.Suggest(molecule);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_SuggestTableWithRulesCompiled)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
