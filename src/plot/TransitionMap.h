#pragma once
// The Q1/Q3 map of a transition list: lays out marks, axes, legend and the methods' bands for a
// picture of a given size, and draws that layout into any PlotPainter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plot/PlotPainter.h"
#include "plot/TextMetrics.h"

namespace plot {

/// What a mark stands for; each kind has its own marker shape.
enum class MarkKind {
  Parent,             ///< parent -> fragment
  CommonFragment,     ///< metabolite -> the parent's fragment
  CommonNeutralLoss,  ///< metabolite -> fragment shifted by the offset
  ConjugateLoss,      ///< metabolite -> the parent itself (loss of the whole conjugate)
  MassRange,          ///< a mass range read from a method, origin unknown
  InclusionEntry,     ///< an IDA inclusion-list mass (drawn at Q3 = Q1)
};
/// "parent transition", "common fragment", ... as the legend names the kind.
const char* markKindName(MarkKind kind) noexcept;
/// The marker shape of a kind.
MarkerShape markKindShape(MarkKind kind) noexcept;

/// The axes' titles. An IDA method has no products: its inclusion entries are drawn at Q3 = Q1,
/// and the Q3 axis of a picture of them says that it shows their m/z.
inline constexpr const char* kQ1AxisTitle = "Q1 (precursor m/z)";
inline constexpr const char* kQ3AxisTitle = "Q3 (product m/z)";
inline constexpr const char* kInclusionAxisTitle = "inclusion m/z (= Q1)";
inline constexpr const char* kMixedQ3AxisTitle = "Q3 (product m/z); inclusion entries at Q3 = Q1";

/// One transition to draw.
struct MapPoint {
  double q1 = 0;                         ///< precursor m/z (x)
  double q3 = 0;                         ///< product m/z (y)
  MarkKind kind = MarkKind::MassRange;   ///< marker shape
  int32_t series = 0;                    ///< index into MapData::series: the colour
  std::string tip;                       ///< tooltip text
};

/// One method and its points, which need not be adjacent in the list (molecules kept together
/// fill the methods first-fit, so a later molecule may go back into an earlier method).
struct MapMethod {
  std::string name;                ///< shown beside its band
  std::vector<std::size_t> points; ///< indices into MapData::points, in list order
};

/// Everything the map shows.
struct MapData {
  std::string title;                 ///< first line of the picture
  std::vector<std::string> series;   ///< legend names; the index is the colour
  std::vector<MapPoint> points;      ///< in list order
  std::vector<MapMethod> methods;    ///< the split into methods, in order
  bool identityLine = false;         ///< the line Q3 = Q1, so that a product above its precursor stands out
};

/// An axis-parallel rectangle in pixels.
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;  ///< top left corner and size
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

/// One labelled tick of an axis.
struct Tick {
  double value = 0;    ///< m/z
  double pixel = 0;    ///< x (Q1 axis) or y (Q3 axis) of the tick
  std::string label;   ///< value as printed
  Rect box;            ///< the label's extent
};

/// One entry of the legend: a colour (series) or a marker shape (kind), and its name.
struct LegendEntry {
  std::string text;                         ///< the name, whole
  std::vector<std::string> lines;           ///< the name wrapped to the legend's width, one row each
  Mark swatch;                              ///< the sample drawn before the first line
  double textX = 0, baseline = 0;           ///< where the first line starts
  double lineHeight = 0;                    ///< from one line's baseline to the next
  Rect box;                                 ///< swatch and lines together
};

/// The band of one method above the plot.
struct Band {
  std::size_t method = 0;        ///< index into MapData::methods
  int lane = 0;                  ///< row of the strip, 0 at the top
  Rect bar;                      ///< from its lowest to its highest Q1
  std::string label;             ///< name and count, shortened in the middle when there is no room
  double labelX = 0, baseline = 0;
  TextAnchor anchor = TextAnchor::Start;
  Rect labelBox;                 ///< the label's extent, always inside the picture
  bool onBar = false;            ///< no room beside the band: the label lies over it
};

/// Where everything goes in a picture of one size.
struct MapLayout {
  double width = 0, height = 0;        ///< the picture
  Rect plot;                            ///< the framed plot area
  double q1Min = 0, q1Max = 0;          ///< data range mapped inside the frame
  double q3Min = 0, q3Max = 0;
  double xInset = 0, yInset = 0;        ///< frame to the outermost marks' centres, across and up
  std::vector<Tick> xTicks, yTicks;     ///< Q1 and Q3 ticks
  std::vector<Mark> marks;              ///< one per point, same order
  std::vector<LegendEntry> legend;      ///< the kinds present, then the series
  int legendColumns = 0;                ///< columns the legend folded into
  std::vector<Band> bands;              ///< methods shown in the strip
  std::size_t methodsNotShown = 0;      ///< methods beyond the strip's lanes
  std::string title;                    ///< shortened to fit
  std::string q3Title;                  ///< the Q3 axis's title, after the kinds of the marks
  std::string note;                     ///< "+ N more methods not shown", or empty
  double titleBaseline = 0;
  /// Ends of the line Q3 = Q1 within the frame; none (all 0) when it is not drawn or misses it.
  double identityX1 = 0, identityY1 = 0, identityX2 = 0, identityY2 = 0;

  /// x of a Q1 value and y of a Q3 value.
  double xOf(double q1) const;
  double yOf(double q3) const;
};

/// Size of a picture written to a file.
inline constexpr double kFileWidth = 1000;
inline constexpr double kFileHeight = 700;
/// Pixel sizes the layout works with.
inline constexpr double kTitleSize = 16;
inline constexpr double kLabelSize = 11;
inline constexpr double kBandLabelSize = 10;
/// A legend longer than this many lines folds into columns.
inline constexpr int kLegendRowsPerColumn = 12;
/// Lanes of the methods' strip at most; further methods are counted in a note.
inline constexpr int kMaxBandLanes = 8;

/// The layout of `data` in a width x height picture.
MapLayout layoutTransitionMap(const MapData& data, double width, double height);
/// Draws a layout: background, grid, bands, marks, axes, legend, title.
void drawTransitionMap(const MapLayout& layout, PlotPainter& painter);

/// The colour of a series: index 0 near-black (the parent), then a palette of distinct hues.
Color seriesColor(int32_t series) noexcept;
/// The picture's font, for the back ends.
inline constexpr const char* kFontFamily = "DejaVu Sans";

}  // namespace plot
