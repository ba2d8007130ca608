#include "ScreenshotDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <iostream>

namespace velmora {

QString screenshotFolder() {
  const char* folder = std::getenv("VELMORA_SCREENSHOT");
  return folder ? QString::fromLocal8Bit(folder) : QString();
}

QStringList screenshotPresses() {
  const char* names = std::getenv("VELMORA_SCREENSHOT_PRESS");
  return names ? QString::fromLocal8Bit(names).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
}

ScreenshotDriver::ScreenshotDriver(QString folder, QStringList presses, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_presses(std::move(presses)) {
  QDir().mkpath(m_folder);
}

bool ScreenshotDriver::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType kind = widget->windowType();
    if (widget->isWindow() && (kind == Qt::Window || kind == Qt::Dialog) && !widget->property("velmoraShot").isValid()) {
      widget->setProperty("velmoraShot", true);
      QPointer<QWidget> guard(widget);
      QTimer::singleShot(kSettleMs, this, [this, guard] {
        if (guard && guard->isVisible()) captureAndClose(guard);
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

void ScreenshotDriver::captureAndClose(QWidget* window) {
  QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName();
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
  const QString path = QDir(m_folder).filePath(QStringLiteral("%1-%2.png").arg(++m_count, 2, 10, QLatin1Char('0')).arg(name));
  // The whole screen as the window system shows it, not only the widget's own painting.
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QPixmap shot = screen ? screen->grabWindow(0) : window->grab();
  if (!shot.save(path)) std::cerr << "velmora: cannot save the screenshot " << path.toStdString() << '\n';
  else std::cout << "screenshot " << path.toStdString() << " (" << window->windowTitle().toStdString() << ")" << std::endl;
  // A press may open a modal window, which is shot and closed inside it before it returns.
  QPointer<QWidget> guard(window);
  for (const QString& press : m_presses) {
    auto* button = guard ? guard->findChild<QAbstractButton*>(press) : nullptr;
    if (button && button->isEnabled() && button->isVisible()) button->click();
  }
  if (!guard) return;
  if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
  else window->close();
}

}  // namespace velmora
