#pragma once
// A PlotPainter that writes an SVG document (through libxml2's writer, so every text and
// attribute is escaped as XML wants). Marks become <use> of one shape per kind, so a picture of
// thousands of transitions stays small, and each carries its tooltip as <title>.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "plot/PlotPainter.h"

namespace plot {

class SvgPainter final : public PlotPainter {
 public:
  /// Id prefix of the shapes the marks' <use> elements refer to.
  static constexpr const char* kMarkClass = "mark";

  SvgPainter();
  ~SvgPainter() override;
  SvgPainter(const SvgPainter&) = delete;
  SvgPainter& operator=(const SvgPainter&) = delete;

  void begin(double width, double height) override;
  /// Writes the shapes the marks used and closes the document.
  void end() override;
  void beginGroup(std::string_view role) override;
  void endGroup() override;
  void rect(double x, double y, double w, double h, const Color& fill, const Color& stroke, double strokeWidth) override;
  void line(double x1, double y1, double x2, double y2, const Color& color, double width) override;
  void text(double x, double y, std::string_view utf8, const TextStyle& style) override;
  void mark(const Mark& mark) override;

  /// The document, complete after end(). @throw std::runtime_error when the writer failed.
  std::string document() const;

 private:
  struct Writer;
  std::unique_ptr<Writer> m_writer;
  /// Shapes used so far: (shape, size, stroke width) -> id.
  std::map<std::pair<int, double>, std::string> m_shapes;
  bool m_failed = false;
};

struct MapData;

/// The map of `data` laid out for a width x height picture, as an SVG document.
/// @throw std::runtime_error when the XML writer fails.
std::string transitionMapSvg(const MapData& data, double width, double height);

/// A number as SVG attributes want it: a point, at most two decimals, no trailing zeros.
std::string svgNumber(double value);

}  // namespace plot
