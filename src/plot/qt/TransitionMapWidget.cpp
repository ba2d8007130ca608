#include "plot/qt/TransitionMapWidget.h"

#include <QHelpEvent>

#include <cmath>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include "plot/qt/QtPlotPainter.h"

namespace plot {

TransitionMapWidget::TransitionMapWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TransitionMap"));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TransitionMapWidget::setData(MapData data) {
  m_data = std::move(data);
  m_layoutSize = QSize();
  update();
}

const MapLayout& TransitionMapWidget::layout() const {
  if (m_layoutSize != size()) {
    m_layout = layoutTransitionMap(m_data, width(), height());
    m_layoutSize = size();
  }
  return m_layout;
}

QSize TransitionMapWidget::sizeHint() const { return {720, 480}; }
QSize TransitionMapWidget::minimumSizeHint() const { return {320, 240}; }

void TransitionMapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtPlotPainter target(painter);
  drawTransitionMap(layout(), target);
}

bool TransitionMapWidget::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const QPointF at = static_cast<QHelpEvent*>(event)->pos();
  const Mark* nearest = nullptr;
  double best = 0;
  for (const auto& m : layout().marks) {
    const double d = std::hypot(m.x - at.x(), m.y - at.y());
    if (d <= m.size && (nearest == nullptr || d < best)) {
      nearest = &m;
      best = d;
    }
  }
  if (nearest && !nearest->tip.empty())
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(nearest->tip), this);
  else
    QToolTip::hideText();
  return true;
}

}  // namespace plot
