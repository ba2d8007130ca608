#include "plot/qt/QtPlotPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

#include "plot/TransitionMap.h"

namespace plot {

QColor toQColor(const Color& c) {
  QColor q(c.r, c.g, c.b);
  q.setAlphaF(static_cast<float>(c.alpha));
  return q;
}

QtPlotPainter::QtPlotPainter(QPainter& painter) : m_painter(painter) {}

void QtPlotPainter::begin(double, double) {
  m_painter.save();
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

void QtPlotPainter::end() { m_painter.restore(); }

void QtPlotPainter::rect(double x, double y, double w, double h, const Color& fill, const Color& stroke, double strokeWidth) {
  m_painter.setPen(stroke.alpha > 0 ? QPen(toQColor(stroke), strokeWidth) : QPen(Qt::NoPen));
  m_painter.setBrush(fill.alpha > 0 ? QBrush(toQColor(fill)) : QBrush(Qt::NoBrush));
  m_painter.drawRect(QRectF(x, y, w, h));
}

void QtPlotPainter::line(double x1, double y1, double x2, double y2, const Color& color, double width) {
  m_painter.setPen(QPen(toQColor(color), width, Qt::SolidLine, Qt::FlatCap));
  m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void QtPlotPainter::text(double x, double y, std::string_view utf8, const TextStyle& style) {
  QFont font(QString::fromLatin1(kFontFamily));
  font.setPixelSize(static_cast<int>(std::lround(style.size)));
  font.setBold(style.bold);
  m_painter.setFont(font);
  m_painter.setPen(toQColor(style.color));
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  double left = x;
  if (style.anchor != TextAnchor::Start) {
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    left -= style.anchor == TextAnchor::Middle ? w / 2 : w;
  }
  m_painter.drawText(QPointF(left, y), text);
}

void QtPlotPainter::mark(const Mark& m) {
  m_painter.setPen(m.stroke.alpha > 0 ? QPen(toQColor(m.stroke), m.strokeWidth) : QPen(Qt::NoPen));
  m_painter.setBrush(m.fill.alpha > 0 ? QBrush(toQColor(m.fill)) : QBrush(Qt::NoBrush));
  const double h = m.size / 2;
  switch (m.shape) {
    case MarkerShape::Square: m_painter.drawRect(QRectF(m.x - h, m.y - h, m.size, m.size)); break;
    case MarkerShape::Circle: m_painter.drawEllipse(QPointF(m.x, m.y), h, h); break;
    case MarkerShape::TriangleUp: {
      const QPointF p[3] = {{m.x, m.y - h * 1.15}, {m.x + h * 1.15, m.y + h}, {m.x - h * 1.15, m.y + h}};
      m_painter.drawPolygon(p, 3);
      break;
    }
    case MarkerShape::Diamond: {
      const QPointF p[4] = {{m.x, m.y - h * 1.2}, {m.x + h * 1.2, m.y}, {m.x, m.y + h * 1.2}, {m.x - h * 1.2, m.y}};
      m_painter.drawPolygon(p, 4);
      break;
    }
    case MarkerShape::Cross:
      m_painter.drawLine(QPointF(m.x - h, m.y - h), QPointF(m.x + h, m.y + h));
      m_painter.drawLine(QPointF(m.x - h, m.y + h), QPointF(m.x + h, m.y - h));
      break;
  }
}

}  // namespace plot
