#include "ui/QtToolkit.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#ifdef ORV_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

#include <array>
#include <optional>
#include <vector>

namespace orvalis::ui {

namespace {

constexpr short kKeyDown = static_cast<short>(0x8000);
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;

QString toQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::vector<std::string> splitAtBar(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (true) {
    const auto bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

/// A modal box with one OK button and no icon; the text is shown as typed, never as markup.
void runMessageBox(const QString& title, const std::string& text) {
  QMessageBox box(modalOwner());
  box.setWindowTitle(title);
  box.setIcon(QMessageBox::NoIcon);
  box.setTextFormat(Qt::PlainText);
  box.setText(toQt(text));
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

#ifdef ORV_HAVE_X11
/// The keys of the X keyboard that stand for a virtual key.
std::vector<KeySym> keySymsOf(int virtualKey) {
  switch (virtualKey) {
    case platform::VK_SHIFT: return {XK_Shift_L, XK_Shift_R};
    case kVkControl: return {XK_Control_L, XK_Control_R};
    case kVkMenu: return {XK_Alt_L, XK_Alt_R};
    case platform::VK_INSERT: return {XK_Insert, XK_KP_Insert};
    default: return {};
  }
}

/// The state from the X server's keymap, or no answer when this is not an X11 session.
std::optional<short> x11KeyState(int virtualKey) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (display == nullptr) return std::nullopt;
  std::array<char, 32> keymap{};
  XQueryKeymap(display, keymap.data());
  for (KeySym sym : keySymsOf(virtualKey)) {
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0) return kKeyDown;
  }
  return static_cast<short>(0);
}
#endif

}  // namespace

QStringList qtNameFilters(const std::string& filter) {
  QStringList out;
  if (filter.empty()) return out;
  const auto parts = splitAtBar(filter);
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    QString description = toQt(parts[i]).trimmed();
    if (i + 1 >= parts.size()) {  // a description without its pattern
      if (!description.isEmpty()) out << description;
      continue;
    }
    QString patterns = toQt(parts[i + 1]).trimmed();
    patterns.replace(';', ' ');
    patterns = patterns.simplified();
    if (patterns.isEmpty()) patterns = QStringLiteral("*");
    const QString tail = QStringLiteral("(") + patterns + QStringLiteral(")");
    if (description.isEmpty()) description = tail;
    else if (!description.endsWith(tail)) description += QStringLiteral(" ") + tail;
    out << description;
  }
  return out;
}

QWidget* modalOwner() {
  if (QApplication::instance() == nullptr) return nullptr;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

QtToolkit::QtToolkit(int progressDelayMs, std::string progressTitle)
    : m_progressDelayMs(progressDelayMs), m_progressTitle(std::move(progressTitle)) {}

QtToolkit::~QtToolkit() { closeProgress(); }

void QtToolkit::showMessage(const std::string& title, const std::string& text) { runMessageBox(toQt(title), text); }

void QtToolkit::showPlainMessage(const std::string& text) {
  runMessageBox(QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                                 : QApplication::applicationDisplayName(),
                text);
}

std::string QtToolkit::openFileDialog(const platform::FileDialogRequest& request) {
  QFileDialog dialog(modalOwner(), toQt(request.title), toQt(request.initialFolder));
  // Qt's own dialog everywhere: the same look and behaviour on every desktop and under test.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QStringList filters = qtNameFilters(request.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = request.filterIndex - 1;
    dialog.selectNameFilter(filters.value(index >= 0 && index < filters.size() ? index : 0));
  }
  if (!request.fileName.empty()) dialog.selectFile(toQt(request.fileName));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

void QtToolkit::processPendingMessages() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

short QtToolkit::keyState(int virtualKey) {
#ifdef ORV_HAVE_X11
  if (auto state = x11KeyState(virtualKey)) return *state;
#endif
  if (QGuiApplication::instance() == nullptr) return 0;
  const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
  switch (virtualKey) {
    case platform::VK_SHIFT: return modifiers.testFlag(Qt::ShiftModifier) ? kKeyDown : short{0};
    case kVkControl: return modifiers.testFlag(Qt::ControlModifier) ? kKeyDown : short{0};
    case kVkMenu: return modifiers.testFlag(Qt::AltModifier) ? kKeyDown : short{0};
    default: return 0;  // not known without the window system's keymap: up
  }
}

void QtToolkit::reportProgress(int done, int total) {
  if (QApplication::instance() == nullptr) return;
  // A count that went back or a new total starts a new run.
  if (done <= m_lastDone || total != m_lastTotal || !m_runClock.isValid()) {
    closeProgress();
    m_runClock.start();
  }
  m_lastDone = done;
  m_lastTotal = total;
  if (total <= 0 || done >= total) {
    closeProgress();
    return;
  }
  if (!m_progress && m_runClock.elapsed() >= m_progressDelayMs) {
    auto* dialog = new QProgressDialog(modalOwner());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(m_progressTitle.empty() ? QApplication::applicationDisplayName() : toQt(m_progressTitle));
    dialog->setCancelButton(nullptr);  // a run cannot be stopped half-way
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setWindowModality(Qt::WindowModal);
    m_progress = dialog;
  }
  if (m_progress) {
    m_progress->setRange(0, total);
    m_progress->setValue(done);
    m_progress->setLabelText(QStringLiteral("%1 methods written out of %2 methods to write").arg(done).arg(total));
    m_progress->show();
  }
}

QProgressDialog* QtToolkit::progressWindow() const { return m_progress.data(); }

void QtToolkit::closeProgress() {
  if (m_progress) m_progress->close();  // deletes itself
  m_progress = nullptr;
  m_lastDone = -1;
  m_lastTotal = -1;
  m_runClock.invalidate();
}

}  // namespace orvalis::ui
