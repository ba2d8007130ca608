// editor-screenshot FILE.png: the transformation editor after both preset lists, every row used
// but two, saved as a picture of the window, so that what a user sees can be looked at. It runs
// on a data folder of its own (removed at the end) and draws offscreen unless a display is asked
// for (QT_QPA_PLATFORM=xcb).

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableView>

#include <cstdio>
#include <cstdlib>

#include "host/sim/Components.h"
#include "platform/LocaleNumbers.h"
#include "support/TempFolder.h"
#include "transformations/TRansFrm.h"
#include "transformations/qt/GridModel.h"
#include "transformations/qt/TRansFrmWindow.h"

namespace {

/// Rows of the phase I and phase II lists together.
constexpr int kPresetRows = 16;

void click(orvalis::TRansFrmWindow& w, int row, orvalis::Column column) {
  QWidget* viewport = w.gridView()->viewport();
  const QPoint at = w.gridView()->visualRect(w.model()->index(row - 1, orvalis::col(column))).center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: editor-screenshot FILE.png\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const test::ScopedVelmoraHome home;
  QApplication app(argc, argv);
  host::sim::registerComponents();
  platform::setCurrentLocale(platform::NumberLocale::english());

  orvalis::TRansFrmWindow w;
  w.show();
  for (const char* action : {"mnuPhaseOne", "mnuPhaseTwo", "mnuUseAll"}) w.findChild<QAction*>(action)->trigger();
  QApplication::processEvents();
  if (w.form().grid().dataRows() != kPresetRows) {
    std::fprintf(stderr, "editor-screenshot: the preset lists gave %d rows, not %d\n", w.form().grid().dataRows(),
                 kPresetRows);
    return 1;
  }
  // Two rows back to "not used", so that both pictures of the Use column show.
  click(w, 2, orvalis::Column::Use);
  click(w, 4, orvalis::Column::Use);
  QApplication::processEvents();
  if (!w.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "editor-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s (%s)\n", argv[1], qPrintable(QApplication::platformName()));
  return 0;
}
