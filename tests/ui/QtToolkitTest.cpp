// The Qt toolkit: what its message boxes, file dialog and progress window show and return.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "entry/QtTestSupport.h"
#include "support/TempFolder.h"
#include "ui/QtToolkit.h"
#include "ui/Twips.h"

namespace {

using orvalis::ui::QtToolkit;

// The key-state codes beside those of platform/Toolkit.h, and a key's state while it is down.
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;
constexpr short kKeyDown = static_cast<short>(0x8000);

// Filter text alternates descriptions and patterns, split at bars, and each pair becomes one Qt
// name filter. A pattern is added in parentheses unless the description already carries it, so
// "All Files|*.*" gives "All Files (*.*)" while "Text (*.txt)|*.txt" gains nothing. Semicolons
// between patterns become spaces. A missing pattern leaves the description alone, and empty text
// gives no filters.
TEST(QtToolkitTest, FilterPairsBecomeQtNameFilters) {
  struct Case {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"Velmora Acquisition Method Files (*.dam)|*.dam", {"Velmora Acquisition Method Files (*.dam)"}},
      {"Text (*.txt)|*.txt|All Files|*.*", {"Text (*.txt)", "All Files (*.*)"}},
      {"Methods|*.dam;*.dat", {"Methods (*.dam *.dat)"}},
      {"Mislabelled (*.txt)|*.dam", {"Mislabelled (*.txt) (*.dam)"}},
      {"Only a description", {"Only a description"}},
      {"|*.dam", {"(*.dam)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(orvalis::ui::qtNameFilters(c.filter), c.expected) << c.filter;
}

TEST(QtToolkitTest, MessageBoxHasTitleTextOneOkButtonAndNoIcon) {
  test::qtApp();
  QtToolkit kit;
  struct Seen {
    QString title, text;
    int buttons = 0;
    // These starting values differ from what the checks expect, so a callback that never filled
    // them in fails the test.
    QMessageBox::Icon icon = QMessageBox::Information;
    bool okDefault = false;
    Qt::TextFormat format = Qt::AutoText;
  } seen;
  // The closer has to exist before showMessage is called: its callback reads the box while it is
  // open, and the click on OK ends it.
  test::ModalCloser closer([&](QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    // A failed ASSERT here leaves only the lambda, not the test.
    ASSERT_NE(box, nullptr);
    seen = {box->windowTitle(), box->text(), static_cast<int>(box->buttons().size()), box->icon(),
            static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::Ok), box->textFormat()};
    box->button(QMessageBox::Ok)->click();
  });
  // Markup-like text is shown as typed.
  kit.showMessage("Title  Error", "<b>1 < 2</b>");
  ASSERT_EQ(closer.seen.size(), 1u);
  EXPECT_EQ(seen.title.toStdString(), "Title  Error");
  EXPECT_EQ(seen.text.toStdString(), "<b>1 < 2</b>");
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_TRUE(seen.okDefault);
  EXPECT_EQ(seen.format, Qt::PlainText);

  kit.showPlainMessage("");  // an empty text still shows the box
  EXPECT_EQ(closer.seen.size(), 2u);
}

TEST(QtToolkitTest, FileDialogShowsTheRequestAndReturnsTheChoiceOrNothing) {
  test::qtApp();
  test::TempFolder folder;
  const std::string method = folder.write("Starter.dam", "{}");
  folder.write("other.txt", "");
  QtToolkit kit;
  platform::FileDialogRequest request{"Select a starter acquisition method.", folder.path(),
                                      "Velmora Acquisition Method Files (*.dam)|*.dam", 1, ""};
  QString title, directory, selectedFilter;
  QStringList filters;
  bool accept = true;
  test::ModalCloser closer([&](QWidget* window) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    directory = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    selectedFilter = dialog->selectedNameFilter();
    if (accept) {
      dialog->selectFile(QString::fromStdString(method));
      // The cast is needed because accept is protected in QFileDialog but public in QDialog; being
      // virtual, the call still runs the file dialog's version.
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept takes the selection
    }
  });
  EXPECT_EQ(kit.openFileDialog(request), method);
  EXPECT_EQ(title.toStdString(), request.title);
  EXPECT_EQ(directory.toStdString(), folder.path());
  EXPECT_EQ(filters, QStringList{"Velmora Acquisition Method Files (*.dam)"});
  EXPECT_EQ(selectedFilter.toStdString(), "Velmora Acquisition Method Files (*.dam)");

  accept = false;  // cancelled: the empty text
  EXPECT_EQ(kit.openFileDialog(request), "");
  EXPECT_EQ(closer.seen.size(), 2u);
}

TEST(QtToolkitTest, ProgressWindowAppearsOnlyForLongRunsAndClosesAtTheEnd) {
  test::qtApp();
  {
    QtToolkit quick;  // a run shorter than the delay shows nothing
    quick.reportProgress(1, 3);
    quick.reportProgress(2, 3);
    EXPECT_EQ(quick.progressWindow(), nullptr);
    quick.reportProgress(3, 3);
    EXPECT_EQ(quick.progressWindow(), nullptr);
  }
  QtToolkit kit(0, "Script Title");  // every run counts as long
  kit.reportProgress(1, 3);
  ASSERT_NE(kit.progressWindow(), nullptr);
  EXPECT_TRUE(kit.progressWindow()->isVisible());
  EXPECT_EQ(kit.progressWindow()->windowTitle().toStdString(), "Script Title");
  EXPECT_EQ(kit.progressWindow()->labelText().toStdString(), "1 methods written out of 3 methods to write");
  kit.reportProgress(2, 3);
  EXPECT_EQ(kit.progressWindow()->value(), 2);
  EXPECT_EQ(kit.progressWindow()->maximum(), 3);
  kit.reportProgress(3, 3);
  EXPECT_EQ(kit.progressWindow(), nullptr);
  // A new run starts afresh.
  kit.reportProgress(1, 2);
  ASSERT_NE(kit.progressWindow(), nullptr);
  EXPECT_EQ(kit.progressWindow()->maximum(), 2);
}

// Offscreen there is no keymap to ask: Shift, Control and Alt are down while Qt last saw their
// modifier, every other key is up.
TEST(QtToolkitTest, KeysAreUpWhenNothingIsPressed) {
  test::qtApp();
  QtToolkit kit;
  for (int key : {platform::VK_SHIFT, kVkControl, kVkMenu, platform::VK_INSERT, 0x41}) EXPECT_EQ(kit.keyState(key), 0) << key;
}

/// Shift, Control and Alt pressed in turn through QTest: what keyState got wrong, empty if nothing.
std::string heldModifiersWronglySeen() {
  QtToolkit kit;
  QWidget window;
  window.show();
  struct Case {
    int virtualKey;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
  } cases[] = {{platform::VK_SHIFT, Qt::Key_Shift, Qt::ShiftModifier},
               {kVkControl, Qt::Key_Control, Qt::ControlModifier},
               {kVkMenu, Qt::Key_Alt, Qt::AltModifier}};
  std::string wrong;
  for (const auto& c : cases) {
    const std::string key = std::to_string(c.virtualKey);
    QTest::keyPress(&window, c.key, c.modifier);
    if (kit.keyState(c.virtualKey) != kKeyDown) wrong += key + " is not down while held; ";
    for (const auto& other : cases) {
      if (other.virtualKey != c.virtualKey && kit.keyState(other.virtualKey) != 0)
        wrong += std::to_string(other.virtualKey) + " is down while " + key + " is held; ";
    }
    if (kit.keyState(platform::VK_INSERT) != 0) wrong += "Insert is down while " + key + " is held; ";
    QTest::keyRelease(&window, c.key, Qt::NoModifier);
    if (kit.keyState(c.virtualKey) != 0) wrong += key + " is still down once released; ";
  }
  return wrong;
}

TEST(QtToolkitTest, AModifierHeldIsDownUntilReleased) {
  test::qtApp();
  if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "the window system's keymap decides here";
  // The keyboard device that a key event brings up would be destroyed among the exit handlers,
  // after the application it refers to: the presses run in a child that ends without them.
  EXPECT_EXIT(
      {
        const std::string wrong = heldModifiersWronglySeen();
        std::fprintf(stderr, "%s", wrong.empty() ? "all as held" : wrong.c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^all as held$");
}

// Expected values come from the running screen, since an inch is 1440 twips whatever the dpi. At
// 96 dpi, -2880 twips is -192 pixels.
TEST(TwipsTest, InchOfTwipsIsTheScreensLogicalDpi) {
  test::qtApp();
  const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
  EXPECT_EQ(orvalis::ui::twipsToPixels(1440), dpi);
  EXPECT_EQ(orvalis::ui::twipsToPixels(0), 0);
  EXPECT_EQ(orvalis::ui::twipsToPixels(-2880), -2 * dpi);
  // Arguments are left, top, width and height. At 96 dpi the result is 96, 48, 192, 1. Halving
  // with 2.0 keeps the fraction for rounding when the dpi is odd: 97 gives 49, where integer
  // division would give 48.
  EXPECT_EQ(orvalis::ui::twipsRect(1440, 720, 2880, 15), QRect(dpi, qRound(dpi / 2.0), 2 * dpi, orvalis::ui::twipsToPixels(15)));
}

}  // namespace
