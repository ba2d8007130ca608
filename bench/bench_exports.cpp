// The exports at scale: N used transformations with distinct offsets and five fragments give
// about 10 * N transitions. Each format is written row by row from the run's plan into a file,
// and in the same iteration the same bytes are written into the same file in one piece: the
// ratio counter is the export's time over that baseline's, the peak of the program's memory is
// what /usr/bin/time -v shows of `orvalis-mrm transitions` (docs/performance.md).
//
//   build/bin/bench_exports [--folder=PATH]
//
// The files go to PATH, else to $ORV_BENCH_FOLDER, else to /dev/shm (on a disk the baseline is
// the disk's, not the export's).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "export/TransitionFormat.h"
#include "export/TransitionRows.h"
#include "generation/MethodPlan.h"
#include "generation/TransformationOffsets.h"
#include "generation/TransitionListBuilder.h"
#include "host/sim/Components.h"
#include "platform/DescriptorStream.h"
#include "platform/LocaleNumbers.h"
#include "settings/MProcPrefs.h"

namespace {

constexpr int kFragments = 5;

std::string& benchFolder() {
  static std::string folder;
  return folder;
}

/// A data folder with a transformations file of `used` rows, and the run's plan of it.
class Run {
 public:
  explicit Run(int used) {
    std::string pattern = benchFolder() + "/orv-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    m_home = pattern + "/";
    setenv("VELMORA_HOME", m_home.c_str(), 1);
    host::sim::registerComponents();
    const std::string base = orvalis::BaseFolder();
    std::ofstream out(base + orvalis::kTransformationsFileName, std::ios::binary);
    out << "      \tUse ?\tGain/Loss\tFormula\tMass Offset\tName\r\n";
    for (int k = 0; k < used; ++k)  // offsets 1.0, 1.1, 1.2, ...: distinct at one decimal
      out << k + 1 << "\t1\t1\tO\t" << platform::formatFixed(1.0 + 0.1 * k, 3) << "\tT" << k + 1 << "\r\n";
    out.close();
    m_prefs = std::make_unique<orvalis::MProcPrefs>(base, platform::NumberLocale::english());
    m_prefs->ParentMass(300);
    for (int i = 0; i < kFragments; ++i) {
      m_prefs->FragmentMass(i, 50.0 + 20.0 * i);
      m_prefs->FragmentCE(i, 20.0 + i);
    }
    m_prefs->NewMethod("Bench");
    m_prefs->MaxMRM(300);
    m_prefs->IncludeCommonFragments(true);
    m_prefs->IncludeCommonNL(true);
    m_planned = std::make_unique<orvalis::PlannedTransitions>(
        orvalis::TransitionListBuilder(*m_prefs, {}).build(orvalis::TransformationOffsets::read(*m_prefs)));
    m_plan = std::make_unique<orvalis::MethodPlan>(orvalis::MethodPlan::ofRun(*m_planned, *m_prefs));
  }
  ~Run() {
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }
  orvalis::TransitionRows rows() const { return orvalis::TransitionRows(*m_planned, *m_plan, *m_prefs, 80.0); }
  std::size_t transitions() const { return m_planned->transitions.size(); }
  std::string file() const { return m_home + "list.out"; }

 private:
  std::string m_home;
  std::unique_ptr<orvalis::MProcPrefs> m_prefs;
  std::unique_ptr<orvalis::PlannedTransitions> m_planned;
  std::unique_ptr<orvalis::MethodPlan> m_plan;
};

double secondsOf(const std::function<void(int fd)>& write, const std::string& file) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  write(fd);
  ::close(fd);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Export(benchmark::State& state, orvalis::TransitionFormat format) {
  const Run run(static_cast<int>(state.range(0)));
  const auto rows = run.rows();
  std::string bytes;
  {
    std::ostringstream all;
    orvalis::WriteTransitions(rows, format, all);
    bytes = std::move(all).str();
  }
  double exportSeconds = 0, baselineSeconds = 0;
  for (auto _ : state) {
    const double e = secondsOf(
        [&](int fd) {
          platform::DescriptorStream out(fd);
          orvalis::WriteTransitions(rows, format, out);
          out.flush();
        },
        run.file());
    const double b = secondsOf(
        [&](int fd) {
          platform::DescriptorStream out(fd);
          out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
          out.flush();
        },
        run.file());
    state.SetIterationTime(e);
    exportSeconds += e;
    baselineSeconds += b;
  }
  state.counters["transitions"] = static_cast<double>(run.transitions());
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["baseline_ms"] = 1e3 * baselineSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = exportSeconds / baselineSeconds;
}

// The rows alone, made and dropped: what every format's time holds before its own writing.
void BM_Rows(benchmark::State& state) {
  const Run run(static_cast<int>(state.range(0)));
  const auto rows = run.rows();
  const auto kind = state.range(1) ? orvalis::RowKind::Targets : orvalis::RowKind::Table;
  for (auto _ : state) {
    std::size_t n = 0;
    rows.read(kind, nullptr, [&n](const orvalis::TransitionRow& r) { n += r.id.size(); });
    benchmark::DoNotOptimize(n);
  }
}

}  // namespace

BENCHMARK(BM_Rows)->ArgNames({"used", "ids"})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, tsv, orvalis::TransitionFormat::Tsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Export, openms, orvalis::TransitionFormat::OpenMs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Export, skyline, orvalis::TransitionFormat::Skyline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Export, traml, orvalis::TransitionFormat::TraML)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--folder=", 9) == 0) benchFolder() = argv[i] + 9;
  if (benchFolder().empty()) benchFolder() = std::getenv("ORV_BENCH_FOLDER") ? std::getenv("ORV_BENCH_FOLDER") : "/dev/shm";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
