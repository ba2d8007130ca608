// The editor's window, offscreen: menus, the title row's popup, the in-cell editor, Save and
// Cancel (tests/tools/editor-screenshot draws a filled table for a person to look at).

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "EditorFixture.h"
#include "support/CaptionFit.h"
#include "support/XvfbRerun.h"
#include "transformations/qt/GridModel.h"
#include "transformations/qt/TRansFrmDialog.h"
#include "transformations/qt/TRansFrmWindow.h"
#include "ui/QtToolkit.h"
#include "ui/Twips.h"

namespace test {
namespace {

using orvalis::Column;
using orvalis::col;
using orvalis::TRansFrmWindow;

class TRansFrmWindowTest : public EditorTest {
 protected:
  // The application goes with the suite: destroyed among the exit handlers, it would outlive
  // parts of Qt it still refers to.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "transformations_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
  }
  static inline QApplication* app = nullptr;

  static void press(QWidget* target, QPoint at, Qt::MouseButton button) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(target->mapToGlobal(at)), button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  static QPoint cellCentre(TRansFrmWindow& w, int row, Column c) {
    return w.gridView()->visualRect(w.model()->index(row - 1, col(c))).center();
  }
};

TEST_F(TRansFrmWindowTest, MenusCarryTheirNamesAndTexts) {
  TRansFrmWindow w;
  EXPECT_EQ(w.windowTitle(), "Bio-Transformations");
  EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  struct Menu {
    const char* name;
    const char* title;
    bool shown;
  };
  for (const Menu& m : std::vector<Menu>{{"mnuAddTr", "Add Bio-&Transformations", true},
                                         {"mnuEditTable", "&Edit Table", true},
                                         {"mnuSort", "&Sort", false}}) {
    auto* menu = w.findChild<QMenu*>(m.name);
    ASSERT_NE(menu, nullptr) << m.name;
    EXPECT_EQ(menu->title(), m.title);
    EXPECT_EQ(menu->menuAction()->isVisible(), m.shown) << m.name;
  }
  struct Item {
    const char* name;
    const char* text;
    const char* menu;
    bool shown;
  };
  const std::vector<Item> items{
      {"mnuPhaseOne", "&Phase I", "mnuAddTr", true},      {"mnuPhaseTwo", "Phase &II", "mnuAddTr", true},
      {"mnuCombinations", "&Combinations (Phase I and II)", "mnuAddTr", false},
      {"mnuInsert", "&Insert Row", "mnuEditTable", true}, {"mnuDelRow", "&Delete Row", "mnuEditTable", true},
      {"mnuCutData", "&Cut Data", "mnuEditTable", true},  {"mnuPasteData", "&Paste Data", "mnuEditTable", true},
      {"mnuAscending", "&Ascending", "mnuSort", true},    {"mnuDescending", "&Descending", "mnuSort", true},
      {"mnuUseAll", "Select &All", "mnuSort", true},      {"mnuNone", "Select &None", "mnuSort", true},
  };
  for (const Item& i : items) {
    auto* action = w.findChild<QAction*>(i.name);
    ASSERT_NE(action, nullptr) << i.name;
    EXPECT_EQ(action->text(), i.text);
    EXPECT_EQ(action->isVisible(), i.shown) << i.name;
    EXPECT_TRUE(w.findChild<QMenu*>(i.menu)->actions().contains(action)) << i.name;
  }
  EXPECT_EQ(w.findChild<QPushButton*>("CloseBtn")->text(), "Cancel");
  EXPECT_EQ(w.findChild<QPushButton*>("SaveBtn")->text(), "&Save");
  EXPECT_EQ(w.findChild<QPushButton*>("SaveBtn")->geometry().size(), orvalis::ui::twipsRect(0, 0, 1335, 375).size());
  EXPECT_EQ(w.width(), orvalis::ui::twipsToPixels(7245));
}

TEST_F(TRansFrmWindowTest, EveryCaptionFitsItsControl) {
  TRansFrmWindow w;
  w.show();
  const auto captions = measureCaptions(w);
  // Two menus, two buttons and the titles of the five columns shown.
  EXPECT_EQ(captions.size(), 9u);
  for (const auto& c : captions) EXPECT_TRUE(c.fits()) << c;
}

TEST_F(TRansFrmWindowTest, EveryColumnShowsWholeInTheFormsGrid) {
  // The preset lists' names, and a table long enough for the vertical scroll bar.
  for (const int extra : {0, 30}) {
    SCOPED_TRACE(extra);
    TRansFrmWindow w;
    w.show();
    w.findChild<QAction*>("mnuPhaseOne")->trigger();
    w.findChild<QAction*>("mnuPhaseTwo")->trigger();
    w.run([&] {
      for (int i = 0; i < extra; ++i) w.form().grid().addRow("\t0\t1\tC6O6H8O\t192.027\tgluc - oxidation");
    });
    QApplication::processEvents();
    QTableView* view = w.gridView();
    EXPECT_EQ(view->verticalScrollBar()->isVisible(), extra > 0);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    const QHeaderView* header = view->horizontalHeader();
    for (int c = col(Column::Use); c <= col(Column::Name); ++c)
      EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), view->viewport()->width()) << c;
    // The formulas, offsets and names show whole, not cut at the grid's edge ('C10H15N3O…').
    const QFontMetrics font(view->font());
    for (const Column c : {Column::Formula, Column::MassOffset, Column::Name}) {
      for (int r = 0; r < w.model()->rowCount(); ++r) {
        const QString text = w.model()->index(r, col(c)).data().toString();
        EXPECT_LE(font.horizontalAdvance(text) + 6, header->sectionSize(col(c))) << text.toStdString();
      }
    }
  }
}

TEST_F(TRansFrmWindowTest, AnEditedFormulaAndNameShowWholeAndTheGridScrolls) {
  writeFile({"1	0	1	O	15.995	oxidation", "2	0	1	SO3	79.957	sulfonation"});
  TRansFrmWindow w;
  w.show();
  QApplication::processEvents();
  const std::string formula = "C6O6H8+C10H15N3O6S+SO3", name = "glucuronide, glutathione and sulfate conjugate";
  for (const auto& [column, text] : {std::pair{Column::Formula, formula}, std::pair{Column::Name, name}}) {
    press(w.gridView()->viewport(), cellCentre(w, 1, column), Qt::LeftButton);
    ASSERT_TRUE(w.cellEditor()->isVisible());
    w.cellEditor()->setText(QString::fromStdString(text));
    emit w.cellEditor()->returnPressed();  // Enter commits
    ASSERT_FALSE(w.cellEditor()->isVisible());
  }
  QApplication::processEvents();
  ASSERT_EQ(w.form().grid().text(1, col(Column::Formula)), formula);
  ASSERT_EQ(w.form().grid().text(1, col(Column::Name)), name);
  const QTableView* view = w.gridView();
  const QFontMetrics font(view->font());
  for (const Column c : {Column::Formula, Column::MassOffset, Column::Name})
    for (int r = 0; r < w.model()->rowCount(); ++r) {
      const QString text = w.model()->index(r, col(c)).data().toString();
      EXPECT_LE(font.horizontalAdvance(text) + 6, view->horizontalHeader()->sectionSize(col(c))) << text.toStdString();
    }
  EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
}

TEST_F(TRansFrmWindowTest, RightPressOnTheTitleRowShowsTheSortPopup) {
  writeFile({"1\t0\t1\tO\t15.995\ta", "2\t0\t1\tSO3\t79.957\tb", "3\t0\t-1\tH2\t-2.016\tc"});
  TRansFrmWindow w;
  w.show();
  QApplication::processEvents();

  QWidget* shownPopup = nullptr;
  QTimer::singleShot(0, [&] {
    shownPopup = QApplication::activePopupWidget();
    w.findChild<QAction*>("mnuDescending")->trigger();
    if (shownPopup) shownPopup->close();
  });
  QHeaderView* header = w.gridView()->horizontalHeader();
  const int column = col(Column::MassOffset);
  press(header->viewport(), QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2),
        Qt::RightButton);
  EXPECT_EQ(shownPopup, w.sortMenu());
  EXPECT_EQ(w.form().curRow(), 0);
  EXPECT_EQ(w.model()->index(0, col(Column::Name)).data().toString(), "b");
  EXPECT_EQ(w.model()->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), "3");
}

TEST_F(TRansFrmWindowTest, LeftPressPutsTheEditorOverTheCell) {
  writeFile({"1\t0\t1\tO\t15.995\ta", "2\t0\t2\tO\t31.990\tb"});
  TRansFrmWindow w;
  w.show();
  QApplication::processEvents();

  press(w.gridView()->viewport(), cellCentre(w, 2, Column::Formula), Qt::LeftButton);
  QLineEdit* editor = w.cellEditor();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), "O");
  const QRect cell = w.gridView()->visualRect(w.model()->index(1, col(Column::Formula)))
                         .translated(w.gridView()->viewport()->mapTo(&w, QPoint(0, 0)));
  EXPECT_EQ(editor->x(), cell.x());
  EXPECT_EQ(editor->width(), cell.width());
  EXPECT_EQ(editor->height(), orvalis::ui::twipsToPixels(285));
  EXPECT_LE(std::abs(editor->geometry().center().y() - cell.center().y()), 1);

  editor->setText("H2O");
  press(w.gridView()->viewport(), cellCentre(w, 1, Column::Use), Qt::LeftButton);  // commits only
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(w.model()->index(1, col(Column::MassOffset)).data().toString().toStdString(), offset(2 * (2 * kH + kO)));
  EXPECT_EQ(w.model()->index(0, col(Column::Use)).data(orvalis::PictureRole).toInt(), static_cast<int>(orvalis::Picture::None));

  press(w.gridView()->viewport(), cellCentre(w, 1, Column::Use), Qt::LeftButton);
  const QModelIndex use = w.model()->index(0, col(Column::Use));
  EXPECT_EQ(use.data(orvalis::PictureRole).toInt(), static_cast<int>(orvalis::Picture::Check));
  EXPECT_EQ(use.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
}

TEST_F(TRansFrmWindowTest, SaveWritesAndClosesCancelLeavesTheFile) {
  writeFile({"1\t0\t1\tO\t15.995\toxidation"});
  {
    TRansFrmWindow w;
    w.show();
    w.findChild<QAction*>("mnuUseAll")->trigger();
    w.findChild<QPushButton*>("CloseBtn")->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
  }
  EXPECT_EQ(fileBytes(), crlf({titleLine(), "1\t0\t1\tO\t15.995\toxidation"}));

  TRansFrmWindow w;
  w.show();
  w.findChild<QAction*>("mnuUseAll")->trigger();
  w.findChild<QPushButton*>("SaveBtn")->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(fileBytes(), crlf({titleLine(), "1\t1\t1\tO\t15.995\toxidation"}));

  // A refused save keeps the window open.
  TRansFrmWindow empty(nullptr, false);
  empty.show();
  empty.findChild<QPushButton*>("SaveBtn")->click();
  EXPECT_TRUE(empty.isVisible());
  EXPECT_EQ(kit->messages.size(), 1u);
}

TEST_F(TRansFrmWindowTest, UnreadableTableShowsItsMessageAndNoWindow) {
  std::filesystem::create_directory(filePath());  // a folder where the table should be
  bool shown = false;
  QObject guard;  // takes the timer with it when the editor never opened
  QTimer::singleShot(200, &guard, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      shown = true;
      w->close();
    }
  });
  orvalis::ShowTRansFrm(nullptr);
  EXPECT_FALSE(shown);
  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_EQ(kit->messages[0].text.rfind("The transformation table could not be read: ", 0), 0u) << kit->messages[0].text;
  EXPECT_TRUE(std::filesystem::is_directory(filePath()));
}

// The editor in a real X window under Xvfb: where the keyboard focus goes after a click and after
// a message box is the window system's doing, which the offscreen platform leaves out.
class TRansFrmRealWindowTest : public TRansFrmWindowTest {
 protected:
  /// Waits, events handled, until `done` holds or five seconds pass.
  static bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return done();
  }
  /// A click as the window system delivers it: through the application, which moves the focus.
  static void click(QWidget* target, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(target, &event);
    }
  }
  /// Keys as the keyboard sends them: to whichever widget has the focus at each key.
  static void type(const QString& text, int finalKey = 0) {
    auto key = [](int code, const QString& chars) {
      QPointer<QWidget> target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
      for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(t, code, Qt::NoModifier, chars);
        if (target) QApplication::sendEvent(target, &event);  // a box the press closed is gone
      }
    };
    for (QChar c : text) key(c.isLetter() ? c.toUpper().unicode() : c.unicode(), QString(c));
    if (finalKey != 0) key(finalKey, finalKey == Qt::Key_Return ? QStringLiteral("\r") : QString());
  }
};

TEST_F(TRansFrmRealWindowTest, RefusedEntryThenTypingLandsInTheCell) {
  if (ranUnderXvfb()) return;
  ScopedToolkit real(std::make_shared<orvalis::ui::QtToolkit>());
  struct Case {
    Column column;
    const char* refused;   // typed first, refused with a message box
    const char* corrected; // typed after the box
    const char* stored;    // the cell's text afterwards
    double offset;
  };
  for (const Case& c : {Case{Column::GainLoss, "abc", "2", "2", 2 * kO},
                        Case{Column::Formula, "Xq9", "H2O", "H2O", 2 * kH + kO}}) {
    SCOPED_TRACE(col(c.column));
    writeFile({"1\t0\t1\tO\t15.995\tmine", "2\t0\t2\tO\t31.990\tb"});
    TRansFrmWindow w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w; }));

    click(w.gridView()->viewport(), cellCentre(w, 1, c.column));
    ASSERT_TRUE(w.cellEditor()->isVisible());
    type(c.refused);
    EXPECT_EQ(w.cellEditor()->text(), c.refused);
    // The box is answered with Enter as soon as it is up; the click elsewhere returns after it.
    bool answered = false;
    QTimer::singleShot(0, [&] {
      answered = waitFor([] {
        QWidget* box = QApplication::activeModalWidget();
        return box != nullptr && QApplication::activeWindow() == box;
      });
      if (answered) type({}, Qt::Key_Return);
    });
    click(w.gridView()->viewport(), cellCentre(w, 2, Column::Name));
    ASSERT_TRUE(answered);
    w.activateWindow();  // what a window manager does for the box's owner; Xvfb runs none
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w; }));

    // What the user types next replaces the refused entry, and Enter commits it.
    EXPECT_EQ(QApplication::focusWidget(), w.cellEditor());
    type(c.corrected, Qt::Key_Return);
    EXPECT_FALSE(w.cellEditor()->isVisible());
    const orvalis::Grid& grid = w.form().grid();
    EXPECT_EQ(grid.text(1, col(c.column)), c.stored);
    EXPECT_EQ(grid.text(1, col(Column::MassOffset)), offset(c.offset));
    EXPECT_EQ(grid.text(1, col(Column::Name)), "mine");
    EXPECT_EQ(grid.text(2, col(Column::GainLoss)), "2");
    EXPECT_EQ(grid.text(2, col(Column::Formula)), "O");
  }
}

TEST_F(TRansFrmRealWindowTest, SaveAfterAnotherWriterAsksReloadOrOverwrite) {
  if (ranUnderXvfb()) return;
  ScopedToolkit real(std::make_shared<orvalis::ui::QtToolkit>());
  const std::string program = binaryDir() + "/bin/orvalis-mrm";
  struct Case {
    const char* button;  // pressed in the question
    int rowsShown;       // the editor's rows after the answer
    bool closed;
  };
  for (const Case& c : {Case{"&Reload", 3, false}, Case{"&Overwrite", 2, true}, Case{"Cancel", 2, false}}) {
    SCOPED_TRACE(c.button);
    writeFile({"1\t0\t1\tO\t15.995\toxidation", "2\t0\t2\tO\t31.990\tdi-oxidation"});
    TRansFrmWindow w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w; }));
    TempFolder scratch;
    const ShellResult added = runShell("VELMORA_HOME=" + shellQuoted(home.path()) + " " + shellQuoted(program) +
                                           " transformations add 1 SO3 theirs",
                                       scratch.path());
    ASSERT_EQ(added.status, 0) << added.out << added.err;
    const std::string theirs = fileBytes();

    QString asked;
    QTimer::singleShot(0, [&] {
      if (!waitFor([] { return QApplication::activeModalWidget() != nullptr; })) return;
      QWidget* box = QApplication::activeModalWidget();
      if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) asked = label->text();
      for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->text() == c.button) b->click();
    });
    w.findChild<QPushButton*>("SaveBtn")->click();
    EXPECT_NE(asked.indexOf(QString::fromStdString(filePath())), -1) << asked.toStdString();
    EXPECT_EQ(w.isVisible(), !c.closed);
    EXPECT_EQ(w.model()->rowCount(), c.rowsShown);
    if (!c.closed) {
      EXPECT_EQ(fileBytes(), theirs);  // nothing written over the other program's row
    } else {
      EXPECT_EQ(fileBytes(), crlf({titleLine(), "1\t0\t1\tO\t15.995\toxidation", "2\t0\t2\tO\t31.990\tdi-oxidation"}));
    }
  }
}

}  // namespace
}  // namespace test
