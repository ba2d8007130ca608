// The generation at scale: N used transformations with distinct offsets and five fragments give
// about 10 * N candidate transitions (both include flags set), written 300 to a method through
// the host stand-in. Compare the 20,000-transformation runs with the 2,000 ones of the same run
// (a linear generation gives a ratio near 10), and each run with writing the same files' bytes.
// The *AllOptions runs add every option of orvalis-mrm (formulas, charge 2, conjugate losses,
// predicted CEs, molecules kept together); compare them with the plain runs of the same run, and
// their 20,000 with their 2,000. GenerateOverBaseline runs the command and the baseline in turns
// and gives their ratio; 10,000 and 100,000 are the sizes the runs are judged at, 2,000 shows
// what a process's start and checks weigh in a small run.
//
//   build/bin/bench_generation [--folder=PATH]
//
// The files go to PATH, else to $ORV_BENCH_FOLDER, else to bench-files/ in the build folder; the
// context printed first names the folder's file system (a disk and tmpfs differ by the fsync).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "generation/ExactPairSet.h"
#include "generation/GenerationOptions.h"
#include "generation/MVelmoraProcessing.h"
#include "generation/MethodPlan.h"
#include "generation/TransformationOffsets.h"
#include "generation/TransitionListBuilder.h"
#include "host/sim/Components.h"
#include "host/sim/StarterMethod.h"
#include "platform/FileIO.h"
#include "platform/LocaleNumbers.h"
#include "settings/MProcPrefs.h"

extern char** environ;

namespace {

constexpr int kFragments = 5;
constexpr double kParent = 300;
constexpr int kMaxMrm = 300;
constexpr double kDwell = 5;

std::string& benchFolder() {
  static std::string folder;
  return folder;
}

// The name of the file system the folder lies on, for the printed context.
std::string fileSystemOf(const std::string& folder) {
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return "unknown";
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlay";
    default: return "other (0x" + [&] {
      char buf[20];
      std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(fs.f_type));
      return std::string(buf);
    }() + ")";
  }
}

/// What the transformations file's Formula column holds.
enum class Formulas {
  Same,      ///< "O" in every row: the plain runs read only the offsets
  Distinct,  ///< a formula of its own in every row, every tenth a sulfate conjugate
};

// Row k's formula for Formulas::Distinct: C(a)H(b)O(c), each (a, b, c) once; every tenth row
// holds SO3 as well (the sulfate's own loss for the conjugate losses), and only those hold S, so
// no two rows give one molecule and every row its own transitions.
std::string distinctFormula(int k) {
  const int a = k / 400, b = k / 20 % 20, c = k % 20 + 1;
  std::string formula = (a ? "C" + std::to_string(a) : "") + (b ? "H" + std::to_string(b) : "") + "O" + std::to_string(c + (k % 10 == 9 ? 3 : 0));
  return k % 10 == 9 ? formula + "S" : formula;
}

/// A data folder with a starter method and a transformations file of `used` rows.
class Setup {
 public:
  explicit Setup(int used, Formulas formulas = Formulas::Same) {
    std::string pattern = benchFolder() + "/orv-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    m_home = pattern + "/";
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
      out << k + 1 << "\t1\t1\t" << (formulas == Formulas::Same ? std::string("O") : distinctFormula(k)) << "\t"
          << platform::formatFixed(1.0 + 0.1 * k, 3) << "\tT" << k + 1 << "\r\n";
    out.close();

    m_prefs = std::make_shared<orvalis::MProcPrefs>(base, platform::NumberLocale::english());
    m_prefs->ParentMass(kParent);
    for (int i = 0; i < kFragments; ++i) {
      m_prefs->FragmentMass(i, fragmentMass(i));
      m_prefs->FragmentCE(i, fragmentCE(i));
    }
    m_prefs->StarterMethod(m_starter);
    m_prefs->NewMethod("Bench");
    m_prefs->MaxMRM(kMaxMrm);
    m_prefs->DwellTime(kDwell);
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }
  static double fragmentMass(int i) { return 50.0 + 20.0 * i; }
  static double fragmentCE(int i) { return 20.0 + i; }
  const std::shared_ptr<orvalis::MProcPrefs>& prefs() const { return m_prefs; }
  const std::string& home() const { return m_home; }
  const std::string& starter() const { return m_starter; }

 private:
  std::string m_home, m_starter;
  std::shared_ptr<orvalis::MProcPrefs> m_prefs;
};

// Every option at once, over a table of Formulas::Distinct: the drug doubly protonated, its
// fragments (50 to 130) singly charged and lighter than the ion, so that every metabolite's
// transitions can exist, and impossible ones are left out as orvalis-mrm does. The predicted CEs
// (at most 0.05 x 640 + 5) stay within the CE limits.
constexpr const char* kAllOptionsFormula = "C14H11Cl2NO2";
constexpr int kAllOptionsCharge = 2;
constexpr int kAllOptionsProductCharge = 1;

orvalis::GenerationOptions allOptions() {
  orvalis::GenerationOptions o;
  o.parentFormula = chemistry::MoleculeFormula::parse(kAllOptionsFormula);
  o.adduct = chemistry::Adduct::protonated(kAllOptionsCharge);
  o.charge = kAllOptionsCharge;
  o.productCharge = kAllOptionsProductCharge;
  o.leaveOutImpossible = true;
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
    const auto& prefs = *setup.prefs();
    transitions = orvalis::TransitionListBuilder(prefs, {}).build(orvalis::TransformationOffsets::read(prefs)).transitions.size();
    benchmark::DoNotOptimize(transitions);
  }
  state.counters["transitions"] = static_cast<double>(transitions);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(transitions));
}

// The parent m/z of the all-options runs: the drug's ion as its formula and adduct give it.
void setAllOptionsParent(const Setup& setup) {
  const auto adduct = chemistry::Adduct::protonated(kAllOptionsCharge);
  setup.prefs()->ParentMass(adduct->mz(*adduct->ionFormula(*chemistry::MoleculeFormula::parse(kAllOptionsFormula))));
}

// The repeat check alone, over the candidate pairs of a run of N transformations (each fragment's
// parent pair, then its shifted and common-fragment pairs per offset): the flat pair set against
// std::unordered_set. Arg 60 runs 100 sets of 60 transformations each (a lab's batch of 100
// drugs), larger ones one set.
std::vector<std::pair<uint64_t, uint64_t>> candidatePairs(int used) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (int i = 0; i < kFragments; ++i) {
    const double fragment = Setup::fragmentMass(i);
    out.emplace_back(bits(kParent), bits(fragment));
    for (int k = 0; k < used; ++k) {
      const double o = platform::leadingNumber(platform::formatFixed(1.0 + 0.1 * k, 3));
      out.emplace_back(bits(kParent + o), bits(fragment + o));
      out.emplace_back(bits(kParent + o), bits(fragment));
    }
  }
  return out;
}

struct PairHash {
  std::size_t operator()(const std::pair<uint64_t, uint64_t>& p) const noexcept {
    return orvalis::PairMix{}(p.first, p.second);
  }
};

int setsOf(int used) { return used <= 60 ? 100 : 1; }

void BM_PairSetFlat(benchmark::State& state) {
  const auto pairs = candidatePairs(static_cast<int>(state.range(0)));
  const int sets = setsOf(static_cast<int>(state.range(0)));
  std::size_t kept = 0;
  for (auto _ : state) {
    for (int s = 0; s < sets; ++s) {
      orvalis::ExactPairSet set;
      std::vector<std::pair<uint64_t, uint64_t>> list;
      set.reserve(pairs.size());
      list.reserve(pairs.size());
      const auto pairAt = [&list](uint32_t i) { return list[i]; };
      for (const auto& p : pairs)
        if (set.insert(p.first, p.second, static_cast<uint32_t>(list.size()), pairAt)) list.push_back(p);
      kept = list.size();
    }
    benchmark::DoNotOptimize(kept);
  }
  state.counters["pairs"] = static_cast<double>(pairs.size());
  state.counters["kept"] = static_cast<double>(kept);
}

void BM_PairSetUnorderedSet(benchmark::State& state) {
  const auto pairs = candidatePairs(static_cast<int>(state.range(0)));
  const int sets = setsOf(static_cast<int>(state.range(0)));
  std::size_t kept = 0;
  for (auto _ : state) {
    for (int s = 0; s < sets; ++s) {
      std::unordered_set<std::pair<uint64_t, uint64_t>, PairHash> set;
      std::vector<std::pair<uint64_t, uint64_t>> list;
      set.reserve(pairs.size());
      list.reserve(pairs.size());
      for (const auto& p : pairs)
        if (set.insert(p).second) list.push_back(p);
      kept = list.size();
    }
    benchmark::DoNotOptimize(kept);
  }
  state.counters["pairs"] = static_cast<double>(pairs.size());
  state.counters["kept"] = static_cast<double>(kept);
}

// The table's reading alone (the text reader's lines and fields, the offsets and their repeats).
// Arg 60 reads 100 tables of 60 rows (a lab's batch of 100 drugs), larger ones one table.
void BM_ReadOffsets(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)));
  const int tables = setsOf(static_cast<int>(state.range(0)));
  std::size_t rows = 0;
  for (auto _ : state) {
    for (int t = 0; t < tables; ++t) rows = orvalis::TransformationOffsets::read(*setup.prefs()).rows.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// The list with every option, and the method plan that keeps the molecules together.
void BM_TransitionListAllOptions(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)), Formulas::Distinct);
  setAllOptionsParent(setup);
  std::size_t transitions = 0, leftOut = 0;
  for (auto _ : state) {
    const auto& prefs = *setup.prefs();
    const auto options = allOptions();
    const auto planned = orvalis::TransitionListBuilder(prefs, options).build(orvalis::TransformationOffsets::read(prefs));
    transitions = planned.transitions.size();
    leftOut = planned.impossible.size();
    benchmark::DoNotOptimize(orvalis::MethodPlan::ofRun(planned, prefs).methods());
  }
  state.counters["transitions"] = static_cast<double>(transitions);
  state.counters["left_out"] = static_cast<double>(leftOut);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(transitions));
}

// The whole run: offsets, list, and every method written to disk.
void BM_GetAndProcess(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)));
  std::size_t transitions = 0, methods = 0;
  for (auto _ : state) {
    orvalis::MVelmoraProcessing run(setup.prefs());
    run.GetAndProcess();
    transitions = run.Planned().transitions.size();
    methods = run.WrittenMethods().size();
  }
  state.counters["transitions"] = static_cast<double>(transitions);
  state.counters["methods"] = static_cast<double>(methods);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(transitions));
}

// The whole run with every option.
void BM_GetAndProcessAllOptions(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)), Formulas::Distinct);
  setAllOptionsParent(setup);
  std::size_t transitions = 0, methods = 0;
  for (auto _ : state) {
    orvalis::MVelmoraProcessing run(setup.prefs());
    run.SetOptions(allOptions());
    run.GetAndProcess();
    transitions = run.Planned().transitions.size();
    methods = run.WrittenMethods().size();
  }
  state.counters["transitions"] = static_cast<double>(transitions);
  state.counters["methods"] = static_cast<double>(methods);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(transitions));
}

// The whole command: `orvalis-mrm generate` as a user runs it (start-up, checks, settings saved,
// the run), output thrown away; with `dryRun`, `generate --dry-run` (the checks and the run
// without saving, every transition printed), which should cost no more than the real one.
class GenerateCommand {
 public:
  GenerateCommand(const Setup& setup, bool dryRun) : m_dryRun(dryRun) {
    const std::string program = std::string(ORV_BENCH_BINARY_DIR) + "/bin/orvalis-mrm";
    m_args = {program, "generate", "--mrm", "--internal", "--parent", "300",
              "--starter", setup.starter(), "--name", "Bench", "--dwell", "5",
              "--max", std::to_string(kMaxMrm), "--common-fragments", "on", "--common-nl", "on"};
    for (int i = 0; i < kFragments; ++i) {
      m_args.push_back("--fragment");
      m_args.push_back(platform::formatGeneral(Setup::fragmentMass(i), platform::NumberLocale::english()) + ":" +
                       platform::formatGeneral(Setup::fragmentCE(i), platform::NumberLocale::english()));
    }
    if (dryRun) m_args.emplace_back("--dry-run");
    for (auto& a : m_args) m_argv.push_back(a.data());
    m_argv.push_back(nullptr);
    m_env = {"VELMORA_HOME=" + setup.home(), "LC_ALL=C"};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "VELMORA_", 8) != 0 && std::strncmp(*e, "LC_ALL=", 7) != 0) m_env.emplace_back(*e);
    for (auto& e : m_env) m_envp.push_back(e.data());
    m_envp.push_back(nullptr);
    posix_spawn_file_actions_init(&m_actions);
    posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  ~GenerateCommand() { posix_spawn_file_actions_destroy(&m_actions); }
  GenerateCommand(const GenerateCommand&) = delete;
  GenerateCommand& operator=(const GenerateCommand&) = delete;

  static bool built() { return ::access((std::string(ORV_BENCH_BINARY_DIR) + "/bin/orvalis-mrm").c_str(), X_OK) == 0; }
  const char* failure() const { return m_dryRun ? "orvalis-mrm generate --dry-run failed" : "orvalis-mrm generate failed"; }

  /// Runs the command once; false if it could not start or failed.
  bool run() {
    pid_t child = 0;
    int status = 0;
    return posix_spawn(&child, m_argv[0], &m_actions, nullptr, m_argv.data(), m_envp.data()) == 0 &&
           ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  bool m_dryRun;
  std::vector<std::string> m_args, m_env;
  std::vector<char*> m_argv, m_envp;
  posix_spawn_file_actions_t m_actions{};
};

void runOrvalisMrmGenerate(benchmark::State& state, bool dryRun) {
  if (!GenerateCommand::built()) {
    state.SkipWithError("orvalis-mrm is not built");
    return;
  }
  Setup setup(static_cast<int>(state.range(0)));
  GenerateCommand command(setup, dryRun);
  for (auto _ : state) {
    if (!command.run()) {
      state.SkipWithError(command.failure());
      break;
    }
  }
}

void BM_OrvalisMrmGenerate(benchmark::State& state) { runOrvalisMrmGenerate(state, false); }
void BM_OrvalisMrmGenerateDryRun(benchmark::State& state) { runOrvalisMrmGenerate(state, true); }

// Baseline of a whole run: the bytes of the run's method files, written each through a temporary
// file, fsync and rename into the same folder, and the folder flushed once (the durability the run
// gives its files).
class SameFilesWriter {
 public:
  explicit SameFilesWriter(const Setup& setup) : m_folder(setup.home() + "methods") {
    orvalis::MVelmoraProcessing run(setup.prefs());
    run.GetAndProcess();
    for (const auto& path : run.WrittenMethods()) {
      m_files.emplace_back(path, platform::readWholeFile(path));
      m_bytes += m_files.back().second.size();
    }
  }
  /// Writes every file once; false on a failure.
  bool write() const {
    for (const auto& [path, text] : m_files) {
      const std::string temp = path + ".tmp";
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0 ||
          ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
        return false;
    }
    const int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
    return true;
  }
  std::size_t files() const { return m_files.size(); }
  std::size_t bytes() const { return m_bytes; }

 private:
  std::string m_folder;
  std::vector<std::pair<std::string, std::string>> m_files;
  std::size_t m_bytes = 0;
};

void BM_BaselineWriteSameFiles(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)));
  const SameFilesWriter baseline(setup);
  for (auto _ : state) {
    if (!baseline.write()) {
      state.SkipWithError("cannot write the baseline's files");
      return;
    }
  }
  state.counters["methods"] = static_cast<double>(baseline.files());
  state.counters["MB"] = static_cast<double>(baseline.bytes()) / 1e6;
}

// The command and its baseline in turns, each iteration one of each over the same files: both see
// the same machine at the same moment, so their ratio ("ratio", the sum of the command's times over
// the sum of the baseline's) moves less than that of two benchmarks run one after the other. The
// time reported is the command's.
void BM_GenerateOverBaseline(benchmark::State& state) {
  if (!GenerateCommand::built()) {
    state.SkipWithError("orvalis-mrm is not built");
    return;
  }
  Setup setup(static_cast<int>(state.range(0)));
  const SameFilesWriter baseline(setup);
  GenerateCommand command(setup, false);
  using Clock = std::chrono::steady_clock;
  Clock::duration generateTime{}, baselineTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool written = baseline.write();
    const auto t1 = Clock::now();
    const bool ran = command.run();
    const auto t2 = Clock::now();
    if (!written || !ran) {
      state.SkipWithError(!written ? "cannot write the baseline's files" : command.failure());
      return;
    }
    baselineTime += t1 - t0;
    generateTime += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["baseline_ms"] = std::chrono::duration<double, std::milli>(baselineTime).count() /
                                  static_cast<double>(state.iterations());
  state.counters["ratio"] = std::chrono::duration<double>(generateTime).count() /
                            std::chrono::duration<double>(baselineTime).count();
  state.counters["methods"] = static_cast<double>(baseline.files());
}

}  // namespace

BENCHMARK(BM_PairSetFlat)->Arg(60)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairSetUnorderedSet)->Arg(60)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOffsets)->Arg(60)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransitionList)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransitionListAllOptions)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAndProcess)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetAndProcessAllOptions)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrvalisMrmGenerate)->Arg(2000)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrvalisMrmGenerateDryRun)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineWriteSameFiles)->Arg(2000)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenerateOverBaseline)->Arg(2000)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
  // Every iteration makes a fresh generation object. glibc's adaptive thresholds let the smaller
  // sizes reuse the freed memory while the larger ones give it back and fault it in anew each
  // time, which weighs the ratio between the sizes with page faults; with fixed thresholds every
  // size reuses its memory (32 MB is the largest mapping threshold glibc takes).
  constexpr int kMallocThreshold = 32 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMallocThreshold);
  mallopt(M_TRIM_THRESHOLD, 2 * kMallocThreshold);
  // --folder=PATH is this program's own; the rest are Google Benchmark's.
  const char* fromEnv = std::getenv("ORV_BENCH_FOLDER");
  benchFolder() = fromEnv && *fromEnv ? fromEnv : std::string(ORV_BENCH_BINARY_DIR) + "/bench-files";
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--folder=", 9) == 0)
      benchFolder() = argv[i] + 9;
    else
      rest.push_back(argv[i]);
  }
  std::filesystem::create_directories(benchFolder());
  benchmark::AddCustomContext("folder", benchFolder());
  benchmark::AddCustomContext("file system", fileSystemOf(benchFolder()));
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
