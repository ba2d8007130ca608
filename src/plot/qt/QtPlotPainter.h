#pragma once
// The PlotPainter over a QPainter: the windows draw the very layout the SVG export writes.

#include <QPainter>

#include "plot/PlotPainter.h"

namespace plot {

class QtPlotPainter final : public PlotPainter {
 public:
  /// Draws on `painter`, which must be active for the whole picture.
  explicit QtPlotPainter(QPainter& painter);

  void begin(double width, double height) override;
  void end() override;
  void beginGroup(std::string_view) override {}
  void endGroup() override {}
  void rect(double x, double y, double w, double h, const Color& fill, const Color& stroke, double strokeWidth) override;
  void line(double x1, double y1, double x2, double y2, const Color& color, double width) override;
  void text(double x, double y, std::string_view utf8, const TextStyle& style) override;
  void mark(const Mark& mark) override;

 private:
  QPainter& m_painter;
};

/// A plot colour as Qt's.
QColor toQColor(const Color& c);

}  // namespace plot
