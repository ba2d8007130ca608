// The method viewer offscreen: its table holds the method's mass ranges and inclusion entries,
// row for row, and its picture one mark per MRM range or entry, laid out as the SVG lays it out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>
#include <string>

#include "MethodContents.h"
#include "MethodViewer.h"
#include "host/sim/MethodFile.h"
#include "platform/Error.h"
#include "plot/qt/TransitionMapWidget.h"
#include "support/XvfbRerun.h"

namespace velmora {
namespace {

// Never destroyed: at exit Qt's own statics may already be gone when a static one would be.
QApplication& app() {
  static int argc = 1;
  static char name[] = "viewer_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

std::shared_ptr<host::sim::MassRange> range(double q1, double q3, double dwell, float ce) {
  auto r = std::make_shared<host::sim::MassRange>();
  r->q1 = q1;
  r->q3 = q3;
  r->dwellTime = dwell;
  auto p = std::make_shared<host::sim::Parameter>();
  p->name = host::sim::kCeParameter;
  p->start = p->stop = ce;
  p->min = 5;
  p->max = 130;
  r->table->parameters.push_back(p);
  return r;
}

// Two periods: an MRM experiment of three ranges and a Q1 scan in the first, an IDA period with
// two inclusion entries in the second.
std::shared_ptr<host::sim::AcqMethod> sampleMethod() {
  auto method = std::make_shared<host::sim::AcqMethod>();
  method->duration = 12;
  auto ms = std::make_shared<host::sim::MsMethod>();
  auto p0 = std::make_shared<host::sim::Period>();
  auto mrm = std::make_shared<host::sim::Experiment>();
  mrm->ranges = {range(445.25, 263.1, 20, 35), range(461.245, 279.095, 20, 35), range(621.282, 263.1, 15, 40.5f)};
  auto q1 = std::make_shared<host::sim::Experiment>();
  q1->scanType = static_cast<int16_t>(host::sim::ScanType::Q1Scan);
  q1->ranges = {range(100, 1000, 5, 10)};
  p0->experiments = {mrm, q1};
  auto p1 = std::make_shared<host::sim::IdaPeriod>();
  auto list = std::make_shared<host::sim::IdaCriteriaWithList>();
  list->entries = {{445.25, 1, 0, 0}, {461.245, 1, 0, 0}};
  p1->ida = list;
  ms->periods = {p0, p1};
  method->devices.push_back(ms);
  return method;
}

TEST(MethodViewer, TableAndPictureHoldTheMethodsRangesAndEntries) {
  app();
  const auto method = sampleMethod();
  MethodViewer viewer(method, QStringLiteral("/m/Sample.dam"));
  viewer.resize(1100, 600);
  viewer.show();
  QApplication::processEvents();

  QTableWidget* t = viewer.rangeTable();
  ASSERT_EQ(t->rowCount(), 4);  // every range, the Q1 scan's too
  struct Row {
    const char *period, *experiment, *scan, *index, *q1, *q3, *dwell, *ce;
  };
  const Row expected[] = {{"0", "0", "MRM", "0", "445.2500", "263.1000", "20.00", "35.0"},
                          {"0", "0", "MRM", "1", "461.2450", "279.0950", "20.00", "35.0"},
                          {"0", "0", "MRM", "2", "621.2820", "263.1000", "15.00", "40.5"},
                          {"0", "1", "Q1 scan", "0", "100.0000", "1000.0000", "5.00", "10.0"}};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    const Row& e = expected[r];
    EXPECT_EQ(t->item(r, MethodViewer::Period)->text().toStdString(), e.period);
    EXPECT_EQ(t->item(r, MethodViewer::Experiment)->text().toStdString(), e.experiment);
    EXPECT_EQ(t->item(r, MethodViewer::Scan)->text().toStdString(), e.scan);
    EXPECT_EQ(t->item(r, MethodViewer::Index)->text().toStdString(), e.index);
    EXPECT_EQ(t->item(r, MethodViewer::Q1)->text().toStdString(), e.q1);
    EXPECT_EQ(t->item(r, MethodViewer::Q3)->text().toStdString(), e.q3);
    EXPECT_EQ(t->item(r, MethodViewer::Dwell)->text().toStdString(), e.dwell);
    EXPECT_EQ(t->item(r, MethodViewer::CE)->text().toStdString(), e.ce);
  }
  QTableWidget* inc = viewer.inclusionTable();
  ASSERT_EQ(inc->rowCount(), 2);
  EXPECT_EQ(inc->item(1, MethodViewer::InclusionPeriod)->text(), QStringLiteral("1"));
  EXPECT_EQ(inc->item(1, MethodViewer::Mass)->text(), QStringLiteral("461.2450"));
  EXPECT_EQ(inc->item(1, MethodViewer::Values)->text(), QStringLiteral("1 0 0"));

  // The picture: the three MRM ranges and the two entries (at Q3 = Q1), not the full scan.
  const auto* map = viewer.map();
  ASSERT_GT(map->width(), 100);
  const auto& layout = map->layout();
  const double q1s[] = {445.25, 461.245, 621.282, 445.25, 461.245};
  const double q3s[] = {263.1, 279.095, 263.1, 445.25, 461.245};
  ASSERT_EQ(layout.marks.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(layout.marks[i].x, layout.xOf(q1s[i]), 1e-9);
    EXPECT_NEAR(layout.marks[i].y, layout.yOf(q3s[i]), 1e-9);
    EXPECT_EQ(layout.marks[i].shape, i < 3 ? plot::MarkerShape::Circle : plot::MarkerShape::Cross);
  }
  EXPECT_EQ(layout.bands.size(), 2u);  // the experiment and the inclusion list
  // The widget shows what the SVG of the same size holds: one drawing routine.
  const auto svgLayout = plot::layoutTransitionMap(methodMapData(*method, "Sample"), map->width(), map->height());
  ASSERT_EQ(svgLayout.marks.size(), layout.marks.size());
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(svgLayout.marks[i].x, layout.marks[i].x);
    EXPECT_EQ(svgLayout.marks[i].y, layout.marks[i].y);
  }
  EXPECT_EQ(map->data().title, "Sample \xE2\x80\x94 3 MRM transitions, 2 inclusion entries");
  // It paints without trouble.
  EXPECT_FALSE(viewer.grab().isNull());
}

TEST(MethodViewer, ThePicturesQ3AxisSaysWhatTheMethodHolds) {
  app();
  const auto mixed = sampleMethod();
  auto idaOnly = sampleMethod();  // its IDA period alone
  auto& periods = dynamic_cast<host::sim::MsMethod&>(*idaOnly->devices.at(0)).periods;
  periods.erase(periods.begin());
  auto mrmOnly = sampleMethod();  // its MRM period alone
  dynamic_cast<host::sim::MsMethod&>(*mrmOnly->devices.at(0)).periods.pop_back();
  struct Case {
    const char* what;
    std::shared_ptr<host::sim::AcqMethod> method;
    const char* q3Title;
  };
  for (const Case& c : {Case{"MRM", mrmOnly, "Q3 (product m/z)"}, Case{"IDA", idaOnly, "inclusion m/z (= Q1)"},
                        Case{"both", mixed, "Q3 (product m/z); inclusion entries at Q3 = Q1"}}) {
    SCOPED_TRACE(c.what);
    MethodViewer viewer(c.method, QStringLiteral("/m/Sample.dam"));
    viewer.resize(1100, 600);
    viewer.show();
    QApplication::processEvents();
    EXPECT_EQ(viewer.map()->layout().q3Title, c.q3Title);
  }
}

TEST(MethodViewer, EveryColumnOfItsTablesShowsAtTheDefaultSize) {
  app();
  // An IDA method's experiments, a long scan name among them, and enough ranges and entries
  // for the tables' vertical scroll bars.
  auto method = sampleMethod();
  auto& periods = dynamic_cast<host::sim::MsMethod&>(*method->devices.at(0)).periods;
  auto& ranges = periods.at(0)->experiments.at(1)->ranges;
  periods.at(0)->experiments.at(1)->scanType = static_cast<int16_t>(host::sim::ScanType::EnhancedProductIon);
  for (int i = 0; i < 60; ++i) ranges.push_back(range(1000.1234 + i, 1500.5678, 1000, 130));
  auto& entries = dynamic_cast<host::sim::IdaCriteriaWithList&>(*dynamic_cast<host::sim::IdaPeriod&>(*periods.at(1)).ida).entries;
  for (int i = 0; i < 60; ++i) entries.push_back({1000.1234 + i, 100000, 100000, 100000});
  MethodViewer viewer(method, QStringLiteral("/m/Sample.dam"));
  viewer.show();
  auto* tabs = viewer.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  for (QTableWidget* t : {viewer.rangeTable(), viewer.inclusionTable()}) {
    SCOPED_TRACE(t->objectName().toStdString());
    tabs->setCurrentWidget(t);
    QApplication::processEvents();
    EXPECT_TRUE(t->verticalScrollBar()->isVisible());
    EXPECT_LE(t->horizontalHeader()->length(), t->viewport()->width());
    EXPECT_FALSE(t->horizontalScrollBar()->isVisible());
  }
}

// On a 1280 x 1024 screen the viewer opened over the host's window at y 399 reached below the
// screen (its height 640); in a real X server it now lies within the available part, opened
// without an owner or over one in either corner.
TEST(MethodViewer, ItOpensWithinTheAvailableScreen) {
  app();
  if (test::ranUnderXvfb()) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect room = screen->availableGeometry();
  QWidget owner;
  owner.resize(600, 400);
  for (const QPoint ownerAt : {QPoint(-1, -1), room.topLeft(), QPoint(room.left(), 399), room.bottomRight() - QPoint(600, 400)}) {
    SCOPED_TRACE(std::to_string(ownerAt.x()) + "," + std::to_string(ownerAt.y()));
    const bool owned = ownerAt.x() >= 0;
    if (owned) {
      owner.move(ownerAt);
      owner.show();
    }
    MethodViewer viewer(sampleMethod(), QStringLiteral("/m/Sample.dam"), owned ? &owner : nullptr);
    viewer.placeOnScreen(owned ? &owner : nullptr);
    viewer.show();
    QApplication::processEvents();
    // Placed by the viewer, not left to a window manager's cascade (which put it at y 399).
    EXPECT_TRUE(viewer.testAttribute(Qt::WA_Moved));
    // With the frame a window manager adds (Xvfb runs none): a title bar and borders.
    const QRect outer = viewer.frameGeometry().adjusted(0, 0, 8, 36);
    EXPECT_TRUE(room.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height()
                                      << " in " << room.width() << "x" << room.height();
  }
}

TEST(MethodViewer, AFileThatCannotBeReadIsAFailureNotAWindow) {
  app();
  EXPECT_THROW(MethodViewer::open(QStringLiteral("/no/such/file.dam")), platform::Error);
}

}  // namespace
}  // namespace velmora
