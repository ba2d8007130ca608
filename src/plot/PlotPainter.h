#pragma once
// The few drawing operations a laid-out picture needs, so that one layout feeds every back end
// (SVG text, a QPainter) and the pictures never disagree.

#include <cstdint>
#include <string>
#include <string_view>

namespace plot {

/// A colour with its opacity.
struct Color {
  uint8_t r = 0;       ///< red 0..255
  uint8_t g = 0;       ///< green 0..255
  uint8_t b = 0;       ///< blue 0..255
  double alpha = 1.0;  ///< opacity 0..1
  bool operator==(const Color&) const = default;
};

/// No colour: a fill or stroke that is not drawn.
inline constexpr Color kTransparent{0, 0, 0, 0.0};

/// The shapes a mark can take; each kind of transition has its own.
enum class MarkerShape { Square, Circle, TriangleUp, Diamond, Cross };

/// Where a text's reference point sits on its base line.
enum class TextAnchor { Start, Middle, End };

/// One mark, centred on (x, y).
struct Mark {
  MarkerShape shape = MarkerShape::Circle;  ///< its outline
  double x = 0;                             ///< centre, pixels from the left
  double y = 0;                             ///< centre, pixels from the top
  double size = 6;                          ///< width of the shape's box in pixels
  Color fill;                               ///< inside (a cross has none)
  Color stroke;                             ///< outline (the cross's bars)
  double strokeWidth = 1;                   ///< pixels
  std::string tip;                          ///< what the mark stands for, for a tooltip
};

/// Text drawn on one base line.
struct TextStyle {
  double size = 12;                         ///< pixel height of the font
  bool bold = false;                        ///< heavier weight
  TextAnchor anchor = TextAnchor::Start;    ///< reference point on the base line
  Color color;                              ///< ink
};

/// The picture's drawing target. Coordinates in pixels, origin top left.
class PlotPainter {
 public:
  virtual ~PlotPainter() = default;
  /// Starts a picture of this size; everything else happens between begin and end.
  virtual void begin(double width, double height) = 0;
  virtual void end() = 0;
  /// Brackets the primitives of one part of the picture ("axes", "marks", "legend", ...).
  virtual void beginGroup(std::string_view role) = 0;
  virtual void endGroup() = 0;
  /// A rectangle; an alpha of 0 leaves the fill or the outline out.
  virtual void rect(double x, double y, double w, double h, const Color& fill, const Color& stroke, double strokeWidth) = 0;
  virtual void line(double x1, double y1, double x2, double y2, const Color& color, double width) = 0;
  virtual void text(double x, double y, std::string_view utf8, const TextStyle& style) = 0;
  virtual void mark(const Mark& mark) = 0;
};

}  // namespace plot
