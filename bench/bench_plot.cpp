// The Q1/Q3 map of 10,000 transitions drawn into a QImage through the plot layer (layout and the
// QPainter back end: marks, axes, legend, bands, text), against QPainter drawing the same number of
// plain points of the marks' size straight into the same image, measured in the same run.
// The ratio is reported as the "ratio_to_points" counter of BM_TransitionMap.
//
//   build/bin/bench_plot    (offscreen unless QT_QPA_PLATFORM says otherwise)

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointF>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "plot/TransitionMap.h"
#include "plot/qt/QtPlotPainter.h"

namespace {

constexpr int kTransitions = 10000;
constexpr int kWidth = 1000;
constexpr int kHeight = 700;

// Ten fragments of a parent and 500 transformations: parent, neutral-loss and fragment marks.
const plot::MapData& data() {
  static const plot::MapData d = [] {
    plot::MapData made;
    made.title = "Bench \xE2\x80\x94 10000 transitions";
    made.series.push_back("parent");
    for (int o = 1; o <= 500; ++o) made.series.push_back("transformation " + std::to_string(o));
    for (int f = 0; made.points.size() < kTransitions; ++f) {
      const double fragment = 100 + 23.7 * f;
      made.points.push_back({445.25, fragment, plot::MarkKind::Parent, 0, "parent"});
      for (int o = 1; o <= 500 && made.points.size() + 2 <= kTransitions; ++o) {
        const double offset = -80 + 0.7 * o;
        made.points.push_back({445.25 + offset, fragment + offset, plot::MarkKind::CommonNeutralLoss, o, "nl"});
        made.points.push_back({445.25 + offset, fragment, plot::MarkKind::CommonFragment, o, "cf"});
      }
    }
    made.points.resize(kTransitions);
    for (std::size_t i = 0; i < made.points.size(); ++i) {
      if (i % 300 == 0) made.methods.push_back({"Bench " + std::to_string(i / 300 + 1), {}});
      made.methods.back().points.push_back(i);
    }
    return made;
  }();
  return d;
}

QImage& image() {
  static QImage i(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  return i;
}

// The same points where the map puts them, drawn as round points of the marks' size.
double pointsSeconds(benchmark::State* state) {
  static const plot::MapLayout layout = plot::layoutTransitionMap(data(), kWidth, kHeight);
  static const std::vector<QPointF> points = [] {
    std::vector<QPointF> p;
    for (const auto& m : layout.marks) p.emplace_back(m.x, m.y);
    return p;
  }();
  const auto start = std::chrono::steady_clock::now();
  QPainter painter(&image());
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(0, 0, kWidth, kHeight, Qt::white);
  painter.setPen(QPen(QColor(31, 119, 180), layout.marks.front().size, Qt::SolidLine, Qt::RoundCap));
  painter.drawPoints(points.data(), static_cast<int>(points.size()));
  painter.end();
  if (state) benchmark::DoNotOptimize(image().constBits());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double mapSeconds() {
  const auto start = std::chrono::steady_clock::now();
  QPainter painter(&image());
  plot::QtPlotPainter target(painter);
  plot::drawTransitionMap(plot::layoutTransitionMap(data(), kWidth, kHeight), target);
  painter.end();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Baseline_QPainterPoints(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(pointsSeconds(&state));
}
BENCHMARK(BM_Baseline_QPainterPoints)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TransitionMap(benchmark::State& state) {
  double map = 0, points = 0;
  for (auto _ : state) {
    const double m = mapSeconds();
    state.SetIterationTime(m);
    map += m;
    points += pointsSeconds(nullptr);  // interleaved, so both see the same machine state
  }
  state.counters["ratio_to_points"] = map / points;
}
BENCHMARK(BM_TransitionMap)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
