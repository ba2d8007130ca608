#pragma once
// Modal windows under test: one QApplication for the test program, and a closer that waits for
// each modal window the code under test opens, lets the test look at it, then closes it.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace test {

inline QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "orv-tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

/// While alive, answers every modal window that appears: records its caption, runs the
/// handler (which may click a button, inspect, or close the window itself), and closes the window
/// if the handler left it open. A test that expects no window sees an empty `seen`.
class ModalCloser {
 public:
  using Handler = std::function<void(QWidget*)>;

  explicit ModalCloser(Handler handler = {}) : m_handler(std::move(handler)) {
    qtApp();
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
  }

  /// Captions of the modal windows met, in order.
  std::vector<std::string> seen;

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == m_last.data()) return;
    m_last = modal;
    seen.push_back(modal->windowTitle().toStdString());
    if (m_handler) m_handler(modal);
    if (m_last && m_last->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(m_last.data())) dialog->reject();
      else m_last->close();
    }
  }

  Handler m_handler;
  QTimer m_timer;
  QPointer<QWidget> m_last;
};

}  // namespace test
