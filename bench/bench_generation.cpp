// The generation at scale: N used transformations with distinct offsets and five fragments give
// about 10 * N candidate transitions (both include flags set), written 300 to a method through
// the host stand-in. Compare the 20,000-transformation runs with the 2,000 ones of the same run:
// a linear generation gives a ratio near 10. The *AllOptions runs add every option of
// orvalis-mrm (formulas, charge 2, conjugate losses, predicted CEs, molecules kept together);
// compare them with the plain runs of the same run, and their 20,000 with their 2,000.
//
//   build/bin/bench_generation

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "generation/GenerationOptions.h"
#include "generation/MVelmoraProcessing.h"
#include "host/sim/Components.h"
#include "host/sim/StarterMethod.h"
#include "platform/LocaleNumbers.h"
#include "settings/MProcPrefs.h"

namespace {

constexpr int kFragments = 5;

/// A data folder with a starter method and a transformations file of `used` rows.
class Setup {
 public:
  explicit Setup(int used) {
    char pattern[] = "/tmp/orv-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    m_home = std::string(pattern) + "/";
    setenv("VELMORA_HOME", m_home.c_str(), 1);
    host::sim::registerComponents();
    const std::string base = orvalis::BaseFolder();
    std::filesystem::create_directories(m_home + "methods");
    m_starter = m_home + "methods/starter.dam";
    host::sim::createStarterMethod(m_starter, host::sim::StarterOptions{});

    std::ofstream out(base + orvalis::kTransformationsFileName, std::ios::binary);
    out << "      \tUse ?\tGain/Loss\tFormula\tMass Offset\tName\r\n";
    // Offsets 1.0, 1.1, 1.2, ...: distinct at one decimal.
    for (int k = 0; k < used; ++k)
      out << k + 1 << "\t1\t1\tO\t" << platform::formatFixed(1.0 + 0.1 * k, 3) << "\tT" << k + 1 << "\r\n";
    out.close();

    m_prefs = std::make_shared<orvalis::MProcPrefs>(base, platform::NumberLocale::english());
    m_prefs->ParentMass(300);
    for (int i = 0; i < kFragments; ++i) {
      m_prefs->FragmentMass(i, 50.0 + 20.0 * i);
      m_prefs->FragmentCE(i, 20.0 + i);
    }
    m_prefs->StarterMethod(m_starter);
    m_prefs->NewMethod("Bench");
    m_prefs->MaxMRM(300);
    m_prefs->DwellTime(5);
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }
  const std::shared_ptr<orvalis::MProcPrefs>& prefs() const { return m_prefs; }

 private:
  std::string m_home, m_starter;
  std::shared_ptr<orvalis::MProcPrefs> m_prefs;
};

// Every option at once; the predicted CEs (at most 0.05 x 1300 + 5) stay within the CE limits.
orvalis::GenerationOptions allOptions() {
  orvalis::GenerationOptions o;
  o.parentFormula = chemistry::MoleculeFormula::parse("C14H11Cl2NO2");
  o.adduct = chemistry::Adduct::protonated(2);
  o.charge = 2;
  o.polarity = host::Polarity::Positive;
  o.conjugateLoss = true;
  o.cePredict = chemistry::CollisionEnergyEquation(0.05, 5);
  o.ceMissing.fill(true);
  o.keepMoleculesTogether = true;
  return o;
}

// Offsets and the de-duplicated transition list only.
void BM_TransitionList(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)));
  std::size_t transitions = 0;
  for (auto _ : state) {
    orvalis::MVelmoraProcessing run(setup.prefs());
    run.BuildTransitionList();
    transitions = run.Transitions().size();
    benchmark::DoNotOptimize(transitions);
  }
  state.counters["transitions"] = static_cast<double>(transitions);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(transitions));
}

// The list with every option, and the method plan that keeps the molecules together.
void BM_TransitionListAllOptions(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)));
  std::size_t transitions = 0;
  for (auto _ : state) {
    orvalis::MVelmoraProcessing run(setup.prefs());
    run.SetOptions(allOptions());
    run.BuildTransitionList();
    transitions = run.Transitions().size();
    benchmark::DoNotOptimize(run.PlanMethods().methods());
  }
  state.counters["transitions"] = static_cast<double>(transitions);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(transitions));
}

// The whole run: offsets, list, and every method written to disk.
void BM_GetAndProcess(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)));
  std::size_t transitions = 0, methods = 0;
  for (auto _ : state) {
    orvalis::MVelmoraProcessing run(setup.prefs());
    run.GetAndProcess();
    transitions = run.Transitions().size();
    methods = run.WrittenMethods().size();
  }
  state.counters["transitions"] = static_cast<double>(transitions);
  state.counters["methods"] = static_cast<double>(methods);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(transitions));
}

// The whole run with every option.
void BM_GetAndProcessAllOptions(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)));
  std::size_t transitions = 0, methods = 0;
  for (auto _ : state) {
    orvalis::MVelmoraProcessing run(setup.prefs());
    run.SetOptions(allOptions());
    run.GetAndProcess();
    transitions = run.Transitions().size();
    methods = run.WrittenMethods().size();
  }
  state.counters["transitions"] = static_cast<double>(transitions);
  state.counters["methods"] = static_cast<double>(methods);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(transitions));
}

}  // namespace

BENCHMARK(BM_TransitionList)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransitionListAllOptions)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAndProcess)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAndProcessAllOptions)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
