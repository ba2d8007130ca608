// The bio-transformation editor on a table of 10,000 rows: loading and showing it, adding both
// preset lists, saving it; each against filling a plain QStandardItemModel with the same cells
// and showing it, measured in the same run.
//
//   build/bin/bench_editor    (offscreen unless QT_QPA_PLATFORM says otherwise)

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/MDialogUtils.h"
#include "host/sim/Components.h"
#include "platform/FileIO.h"
#include "transformations/TRansFrm.h"
#include "transformations/qt/TRansFrmWindow.h"

namespace {

constexpr int kRows = 10000;

struct Fixture {
  std::string home;
  std::string file;
  std::vector<std::vector<std::string>> cells;  // data rows, six texts each
};

Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    made.home = pattern;
    ::setenv("VELMORA_HOME", made.home.c_str(), 1);
    made.file = made.home + "/" + orvalis::kTransformationsFileName;
    std::string bytes = MDialogUtils::TabbedLine(orvalis::TitleTexts());
    const char* formulas[] = {"O", "CH2", "H2O", "C6O6H8", "SO3"};
    for (int r = 1; r <= kRows; ++r) {
      std::vector<std::string> row{std::to_string(r), r % 3 == 0 ? "1" : "0", std::to_string(r % 7 - 3), formulas[r % 5],
                                   std::to_string(r) + ".125", "transformation " + std::to_string(r)};
      bytes += MDialogUtils::TabbedLine(row);
      made.cells.push_back(std::move(row));
    }
    platform::replaceFileAtomically(made.file, bytes);
    return made;
  }();
  return f;
}

void BM_Baseline_StandardModel(benchmark::State& state) {
  const auto& cells = fixture().cells;
  for (auto _ : state) {
    QStandardItemModel model(static_cast<int>(cells.size()), orvalis::kColumnCount);
    for (int r = 0; r < static_cast<int>(cells.size()); ++r)
      for (int c = 0; c < orvalis::kColumnCount; ++c)
        model.setItem(r, c, new QStandardItem(QString::fromStdString(cells[r][c])));
    QTableView view;
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(model.rowCount());
  }
}

void BM_LoadAndShow(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    orvalis::TRansFrmWindow window;  // its Load event reads the file
    window.show();
    QApplication::processEvents();
    if (window.form().grid().dataRows() != kRows) state.SkipWithError("the table was not loaded");
  }
}

void BM_AddBothPresets(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    orvalis::TRansFrm form;
    form.LoadFile(f.file);
    state.ResumeTiming();
    form.mnuPhaseOne_Click();
    form.mnuPhaseTwo_Click();
    benchmark::DoNotOptimize(form.grid().rows());
  }
}

void BM_Save(benchmark::State& state) {
  const auto& f = fixture();
  orvalis::TRansFrm form;
  form.LoadFile(f.file);
  for (auto _ : state) {
    form.SaveToFile();
  }
}

BENCHMARK(BM_Baseline_StandardModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddBothPresets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  host::sim::registerComponents();
  int result = 0;
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::error_code ec;
  std::filesystem::remove_all(fixture().home, ec);
  return result;
}
