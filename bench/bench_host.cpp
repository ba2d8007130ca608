// The host stand-in's hot paths: formula masses against summing pre-parsed terms, and a
// 300-transition method opened, refilled and saved against reading its bytes; its text as saved
// against nlohmann's dump() of the same document.
//   build/bin/bench_host

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sim/Application.h"
#include "host/sim/FormulaMass.h"
#include "host/sim/MethodFile.h"
#include "host/sim/StarterMethod.h"
#include "platform/FileIO.h"

namespace {

using namespace host::sim;

// 100 formulas of 1 to 40 characters: metabolites and drugs, then generated ones (fixed seed).
std::vector<std::string> formulaTable() {
  std::vector<std::string> out = {
      "H",        "O2",          "H2O",          "CO2",         "CH2",          "SO3",          "C6H8O6",
      "C6H12O6",  "C10H15N3O6S", "C2H2O",        "C6H8O6",      "C8H10N4O2",    "C17H19NO3",    "C21H30O2",
      "C9H8O4",   "C20H25N3O",   "C33H40N2O9",   "C27H46O",     "C16H13ClN2O",  "C18H21NO3",    "Ca(OH)2",
      "(CH3)3COH", "C6H5(CH2)2NH2", "Na2SO4",    "K4Fe(CN)6",   "Cu(NH3)4SO4",  "C2H5OH",       "C12H22O11",
      "C55H72MgN4O5", "C63H88CoN14O14P",
  };
  const char* symbols[] = {"C", "H", "N", "O", "S", "P", "Cl", "Br", "F", "I", "Na", "K"};
  uint32_t state = 12345;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  while (out.size() < 100) {
    const std::size_t target = 1 + next() % 40;
    std::string f;
    while (f.size() < target) {
      std::string group;
      if (next() % 8 == 0) {
        group = "(" + std::string(symbols[next() % 4]) + std::to_string(1 + next() % 9) + "O)" +
                std::to_string(2 + next() % 3);
      } else {
        group = symbols[next() % 12];
        if (next() % 3) group += std::to_string(1 + next() % 40);
      }
      if (f.size() + group.size() > target && !f.empty()) break;
      f += group;
    }
    if (f.size() <= 40) out.push_back(f);
  }
  return out;
}

void BM_FormulaMass(benchmark::State& state) {
  const auto formulas = formulaTable();
  for (auto _ : state) {
    double sum = 0;
    for (const auto& f : formulas) sum += formulaMass(f, MassKind::Monoisotopic);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(formulas.size()));
}
BENCHMARK(BM_FormulaMass);

// Baseline: the same masses from terms parsed beforehand.
void BM_FormulaBaselinePreParsed(benchmark::State& state) {
  const auto formulas = formulaTable();
  std::vector<std::vector<FormulaTerm>> parsed(formulas.size());
  for (std::size_t i = 0; i < formulas.size(); ++i)
    if (!formulaTerms(formulas[i], parsed[i])) std::abort();
  for (auto _ : state) {
    double sum = 0;
    for (const auto& terms : parsed)
      for (const auto& t : terms) sum += t.count * elementMass(t.element, MassKind::Monoisotopic);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(formulas.size()));
}
BENCHMARK(BM_FormulaBaselinePreParsed);

// A 300-transition MRM method on disk, in a temporary folder.
struct MethodFixture {
  std::string dir;
  std::string path;
  std::string out;
  MethodFixture() {
    dir = (std::filesystem::temp_directory_path() / ("bench-host-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(dir);
    path = dir + "starter.dam";
    out = dir + "new.dam";
    auto method = makeStarterMethod({StarterScan::Mrm, 1, 10.0, 5.0f, 130.0f});
    refill(*method, 300);
    method->SaveAs(path, true);
  }
  ~MethodFixture() { std::filesystem::remove_all(dir); }

  static void refill(host::HostAcqMethod& method, int count) {
    method.ResetDeviceMethods();
    platform::com::ObjectPtr device;
    int32_t kind = -1, a = 0, b = 0;
    do method.NextDeviceMethod(device, kind, a, b);
    while (kind != host::kDeviceKindMs);
    auto experiment = platform::com::queryFace<host::HostMsMethod>(device)->GetPeriod(0)->GetExperiment(0);
    experiment->ClearMassRanges();
    for (int32_t i = 0; i < count; ++i) {
      int32_t index = i;
      auto range = experiment->GetMassRange(index);
      range->SetDwellTime(20.0);
      range->SetMasses(300.0 + i * 0.5, 0, 150.0 + i * 0.25);
      int32_t found = 0;
      auto ce = range->GetParameterTable()->FindParameter("CE", found);
      ce->SetStartValue(35.0f);
      ce->SetStopValue(35.0f);
    }
  }
};

// Baseline: reading the method file's bytes.
void BM_MethodBaselineReadBytes(benchmark::State& state) {
  MethodFixture f;
  for (auto _ : state) benchmark::DoNotOptimize(platform::readWholeFile(f.path));
}
BENCHMARK(BM_MethodBaselineReadBytes)->Unit(benchmark::kMicrosecond);

void BM_MethodOpen(benchmark::State& state) {
  MethodFixture f;
  MethodService service;
  for (auto _ : state) benchmark::DoNotOptimize(service.OpenMethod(f.path));
}
BENCHMARK(BM_MethodOpen)->Unit(benchmark::kMicrosecond);

void BM_MethodRefill300(benchmark::State& state) {
  MethodFixture f;
  auto method = MethodService().OpenMethod(f.path);
  for (auto _ : state) MethodFixture::refill(*method, 300);
}
BENCHMARK(BM_MethodRefill300)->Unit(benchmark::kMicrosecond);

// Baseline of the serialising: nlohmann's dump() of the same document, built beforehand.
void BM_MethodBaselineDump(benchmark::State& state) {
  MethodFixture f;
  const auto doc = methodToJson(*loadMethodFile(f.path));
  for (auto _ : state) benchmark::DoNotOptimize(doc.dump());
}
BENCHMARK(BM_MethodBaselineDump)->Unit(benchmark::kMicrosecond);

// Serialising only (the text as saved, written from the objects), and the save with its flush
// to disk and rename.
void BM_MethodToJsonText(benchmark::State& state) {
  MethodFixture f;
  auto method = loadMethodFile(f.path);
  for (auto _ : state) benchmark::DoNotOptimize(methodToJsonText(*method));
}
BENCHMARK(BM_MethodToJsonText)->Unit(benchmark::kMicrosecond);

// The plain form of the text: the method's JSON tree (methodToJson) laid out with dump(), each
// object that nests at most three levels on one line. Checked against the text as saved first.
int treeDepth(const nlohmann::ordered_json& v) {
  if (!v.is_structured()) return 0;
  int deepest = 0;
  for (const auto& child : v) deepest = std::max(deepest, treeDepth(child));
  return deepest + 1;
}

void dumpLaidOut(const nlohmann::ordered_json& v, int indent, std::string& out) {
  if (!v.is_structured() || v.empty() || (v.is_object() && treeDepth(v) <= 3)) {
    out += v.dump();
    return;
  }
  out += v.is_object() ? "{\n" : "[\n";
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it != v.begin()) out += ",\n";
    out.append(static_cast<std::size_t>(indent + 2), ' ');
    if (v.is_object()) out += nlohmann::ordered_json(it.key()).dump() + ": ";
    dumpLaidOut(*it, indent + 2, out);
  }
  out += '\n';
  out.append(static_cast<std::size_t>(indent), ' ');
  out += v.is_object() ? '}' : ']';
}

std::string plainMethodText(const AcqMethod& method) {
  std::string out;
  dumpLaidOut(methodToJson(method), 0, out);
  out += '\n';
  return out;
}

// The texts of a run's methods of 300 ranges each: a lab's batch of 100 drugs with 60
// transformations each saves 200 of them (two per drug), a run of 10,000 transformations 334.
// Written as saved, as the plain form, and the baseline dump() of the documents built beforehand.
void BM_RunMethodTexts(benchmark::State& state) {
  MethodFixture f;
  auto method = loadMethodFile(f.path);
  std::string room;
  for (auto _ : state)
    for (int64_t i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(writeMethodText(*method, room).size());
}
BENCHMARK(BM_RunMethodTexts)->Arg(200)->Arg(334)->Unit(benchmark::kMillisecond);

void BM_RunMethodTextsPlainTree(benchmark::State& state) {
  MethodFixture f;
  auto method = loadMethodFile(f.path);
  if (plainMethodText(*method) != methodToJsonText(*method)) std::abort();
  for (auto _ : state)
    for (int64_t i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(plainMethodText(*method));
}
BENCHMARK(BM_RunMethodTextsPlainTree)->Arg(200)->Arg(334)->Unit(benchmark::kMillisecond);

void BM_RunMethodTextsBaselineDump(benchmark::State& state) {
  MethodFixture f;
  const auto doc = methodToJson(*loadMethodFile(f.path));
  for (auto _ : state)
    for (int64_t i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(doc.dump());
}
BENCHMARK(BM_RunMethodTextsBaselineDump)->Arg(200)->Arg(334)->Unit(benchmark::kMillisecond);

void BM_MethodSave(benchmark::State& state) {
  MethodFixture f;
  auto method = MethodService().OpenMethod(f.path);
  for (auto _ : state) method->SaveAs(f.out, true);
}
BENCHMARK(BM_MethodSave)->Unit(benchmark::kMicrosecond);

// One method of a run: open, clear and refill 300 ranges, save.
void BM_MethodOpenRefillSave(benchmark::State& state) {
  MethodFixture f;
  MethodService service;
  for (auto _ : state) {
    auto method = service.OpenMethod(f.path);
    MethodFixture::refill(*method, 300);
    method->SaveAs(f.out, true);
  }
}
BENCHMARK(BM_MethodOpenRefillSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
