#include "plot/TransitionMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "plot/MapAxis.h"
#include "plot/MapLegend.h"

namespace plot {
namespace {

constexpr double kMargin = 12;          // picture edge to anything drawn
constexpr double kLaneHeight = 12;      // one lane of the methods' strip
constexpr double kBarHeight = 6;
constexpr double kBandLabelGap = 4;     // band end to its label, or band start to a label over it
constexpr double kMaxLegendFraction = 0.45;  // of the picture's width
// The plotted range reaches this share of the plot beyond the outermost marks on each side, so
// that marks at the extreme Q1 and Q3 values stand clear of the axes.
constexpr double kRangeMargin = 0.05;
constexpr double kMinMarkGap = 5;            // mark edge to the frame, at least

const Color kInk{34, 34, 34};
const Color kAxis{60, 60, 60};
const Color kIdentityLine{150, 150, 150, 0.8};  // Q3 = Q1: a guide, lighter than the axes
const Color kGrid{228, 228, 228};
const Color kFrame{190, 190, 190};
const Color kWhite{255, 255, 255};
const std::array<Color, 2> kBandFill = {Color{120, 144, 176}, Color{176, 132, 92}};

// Distinct hues (Tableau 20 without its greys), after the parent's near-black.
constexpr std::array<std::array<uint8_t, 3>, 18> kPalette = {{
    {31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {214, 39, 40},  {148, 103, 189}, {140, 86, 75},
    {227, 119, 194}, {188, 189, 34}, {23, 190, 207}, {174, 199, 232}, {255, 187, 120}, {152, 223, 138},
    {255, 152, 150}, {197, 176, 213}, {196, 156, 148}, {247, 182, 210}, {219, 219, 141}, {158, 218, 229},
}};

double markSizeFor(std::size_t n) { return n <= 50 ? 9 : n <= 300 ? 7 : n <= 2000 ? 5 : 4; }

// Frame to the outermost marks' centres along an axis of `extent` pixels.
double insetFor(double extent, double markSize) { return markSize / 2 + std::max(kMinMarkGap, kRangeMargin * extent); }

std::string countText(std::size_t n) { return std::to_string(n); }

const char* q3TitleOf(const std::vector<MapPoint>& points) {
  const auto entries = std::count_if(points.begin(), points.end(),
                                     [](const MapPoint& p) { return p.kind == MarkKind::InclusionEntry; });
  if (entries == 0) return kQ3AxisTitle;
  return static_cast<std::size_t>(entries) == points.size() ? kInclusionAxisTitle : kMixedQ3AxisTitle;
}

// A band's label beside its band where it fits whole, right first; else on the side or over
// the band, whichever shows most of it, shortened in the middle so that the method's number and
// count at its end stay. Every place keeps the label inside the picture.
void placeBandLabel(Band& b, const std::string& label, double x0, double x1, double width) {
  const double right = width - kMargin - (x1 + kBandLabelGap);
  const double left = x0 - kBandLabelGap - kMargin;
  const double over = x1 - x0 - 2 * kBandLabelGap;
  const double w = estimateTextWidth(label, kBandLabelSize);
  enum class Place { Right, Left, Over } place = Place::Right;
  if (w <= right) place = Place::Right;
  else if (w <= left) place = Place::Left;
  else if (over > right && over > left) place = Place::Over;
  else place = right >= left ? Place::Right : Place::Left;
  const double room = std::max(0.0, place == Place::Right ? right : place == Place::Left ? left : over);
  b.label = w <= room ? label : fittedMiddle(label, kBandLabelSize, room);
  if (estimateTextWidth(b.label, kBandLabelSize) > room) b.label.clear();  // not even the ellipsis fits
  const double fittedWidth = estimateTextWidth(b.label, kBandLabelSize);
  b.onBar = place == Place::Over;
  b.anchor = place == Place::Left ? TextAnchor::End : TextAnchor::Start;
  b.labelX = place == Place::Right ? x1 + kBandLabelGap : place == Place::Left ? x0 - kBandLabelGap : x0 + kBandLabelGap;
  b.labelBox = Rect{place == Place::Left ? b.labelX - fittedWidth : b.labelX, 0, fittedWidth, kLaneHeight};
}

}  // namespace

const char* markKindName(MarkKind kind) noexcept {
  switch (kind) {
    case MarkKind::Parent: return "parent transition";
    case MarkKind::CommonFragment: return "common fragment";
    case MarkKind::CommonNeutralLoss: return "common neutral loss";
    case MarkKind::ConjugateLoss: return "conjugate loss";
    case MarkKind::MassRange: return "mass range";
    case MarkKind::InclusionEntry: return "inclusion entry";
  }
  return "";
}

MarkerShape markKindShape(MarkKind kind) noexcept {
  switch (kind) {
    case MarkKind::Parent: return MarkerShape::Square;
    case MarkKind::CommonFragment: return MarkerShape::Circle;
    case MarkKind::CommonNeutralLoss: return MarkerShape::TriangleUp;
    case MarkKind::ConjugateLoss: return MarkerShape::Diamond;
    case MarkKind::MassRange: return MarkerShape::Circle;
    case MarkKind::InclusionEntry: return MarkerShape::Cross;
  }
  return MarkerShape::Circle;
}

Color seriesColor(int32_t series) noexcept {
  if (series <= 0) return kInk;
  const auto& c = kPalette[static_cast<std::size_t>(series - 1) % kPalette.size()];
  return Color{c[0], c[1], c[2]};
}

double MapLayout::xOf(double q1) const {
  const double span = q1Max - q1Min;
  return plot.x + xInset + (span > 0 ? (q1 - q1Min) / span : 0.5) * (plot.w - 2 * xInset);
}

double MapLayout::yOf(double q3) const {
  const double span = q3Max - q3Min;
  return plot.bottom() - yInset - (span > 0 ? (q3 - q3Min) / span : 0.5) * (plot.h - 2 * yInset);
}

namespace {
// The ends of the line Q3 = Q1 where it crosses the data ranges of the frame.
void placeIdentityLine(MapLayout& l) {
  const double from = std::max(l.q1Min, l.q3Min), to = std::min(l.q1Max, l.q3Max);
  if (!(from < to)) return;
  l.identityX1 = l.xOf(from);
  l.identityY1 = l.yOf(from);
  l.identityX2 = l.xOf(to);
  l.identityY2 = l.yOf(to);
}
}  // namespace

MapLayout layoutTransitionMap(const MapData& data, double width, double height) {
  MapLayout l;
  l.width = width;
  l.height = height;
  const double markSize = markSizeFor(data.points.size());
  const Domain dx = domainOf(data.points, true);
  const Domain dy = domainOf(data.points, false);
  l.q1Min = dx.lo;
  l.q1Max = dx.hi;
  l.q3Min = dy.lo;
  l.q3Max = dy.hi;

  // Both are drawn bold.
  l.title = fitted(data.title, kTitleSize, width - 2 * kMargin, true);
  l.q3Title = fitted(q3TitleOf(data.points), kLabelSize, width - 2 * kMargin, true);
  l.titleBaseline = kMargin + kTitleSize;
  const double stripTop = l.titleBaseline + 10;
  const double bottomRoom = kTickLength + kTickGap + kLabelSize + 8 + kLabelSize + kMargin;  // x labels and axis title

  LegendPlan legend;
  // Lanes first guessed, then packed against the real Q1 axis; the second pass uses the lanes
  // the first one needed.
  int lanes = data.methods.empty() ? 0 : 1;
  for (int pass = 0; pass < 2; ++pass) {
    const double axisTitleRow = kLabelSize + 8;
    const double plotTop = stripTop + lanes * kLaneHeight + (lanes ? 6 : 0) + axisTitleRow;
    const double plotHeight = std::max(40.0, height - plotTop - bottomRoom);
    // The legend sits right of the plot, from the plot's top down at most to its bottom.
    legend = planLegend(data, plotHeight, width * kMaxLegendFraction);
    const double legendRoom = legend.entries.empty() ? 0 : legend.width + 24;

    l.yInset = insetFor(plotHeight, markSize);
    const AxisSteps ySteps = q3Steps(l, plotHeight);
    double yLabelWidth = 0;
    for (double v : ySteps.values) yLabelWidth = std::max(yLabelWidth, estimateTextWidth(fixedText(v, ySteps.decimals), kLabelSize));
    const double plotLeft = kMargin + yLabelWidth + kTickGap + kTickLength;
    const double plotWidth = std::max(40.0, width - plotLeft - legendRoom - kMargin);
    l.plot = Rect{plotLeft, plotTop, plotWidth, plotHeight};

    l.yTicks = q3Ticks(l, ySteps);

    l.xInset = insetFor(plotWidth, markSize);
    l.xTicks = q1Ticks(l, q1Steps(l, plotWidth));
    // A label cut by the picture's edge goes.
    std::erase_if(l.xTicks, [&](const Tick& t) { return t.box.x < 0 || t.box.right() > width - 2; });

    // Bands: each method from its lowest to its highest Q1, its label beside it, in the first
    // lane where neither touches what is there.
    l.bands.clear();
    l.methodsNotShown = 0;
    const int laneLimit = pass == 0 ? kMaxBandLanes : lanes;
    std::vector<std::vector<std::pair<double, double>>> taken(static_cast<std::size_t>(laneLimit));
    int used = 0;
    for (std::size_t m = 0; m < data.methods.size(); ++m) {
      const auto& method = data.methods[m];
      double lo = std::numeric_limits<double>::infinity(), hi = -lo;
      for (const std::size_t i : method.points) {
        if (i >= data.points.size()) continue;
        lo = std::min(lo, data.points[i].q1);
        hi = std::max(hi, data.points[i].q1);
      }
      if (lo > hi) continue;
      Band b;
      b.method = m;
      const double x0 = l.xOf(lo) - 3, x1 = l.xOf(hi) + 3;
      placeBandLabel(b, method.name + " (" + countText(method.points.size()) + ")", x0, x1, width);
      const double extentLo = std::min(x0, b.labelBox.x), extentHi = std::max(x1, b.labelBox.right());
      int lane = -1;
      for (int k = 0; k < laneLimit && lane < 0; ++k) {
        const auto& spans = taken[static_cast<std::size_t>(k)];
        const bool clear = std::none_of(spans.begin(), spans.end(), [&](const auto& s) {
          return extentLo < s.second + 8 && s.first < extentHi + 8;
        });
        if (clear) lane = k;
      }
      if (lane < 0) {
        ++l.methodsNotShown;
        continue;
      }
      taken[static_cast<std::size_t>(lane)].emplace_back(extentLo, extentHi);
      used = std::max(used, lane + 1);
      b.lane = lane;
      const double top = stripTop + lane * kLaneHeight;
      b.bar = Rect{x0, top + (kLaneHeight - kBarHeight) / 2, x1 - x0, kBarHeight};
      b.baseline = top + kLaneHeight / 2 + kBandLabelSize * 0.36;
      b.labelBox.y = top;
      l.bands.push_back(std::move(b));
    }
    if (pass == 0) {
      if (used == lanes) break;
      lanes = used;
    }
  }
  if (l.methodsNotShown) {
    l.note = "+ " + std::to_string(l.methodsNotShown) + (l.methodsNotShown == 1 ? " more method" : " more methods") +
             " not shown";
    l.title = fitted(data.title, kTitleSize, width - 2 * kMargin - estimateTextWidth(l.note, kBandLabelSize) - 16, true);
  }

  // Marks, in list order.
  l.marks.reserve(data.points.size());
  for (const auto& p : data.points) {
    Mark m;
    m.shape = markKindShape(p.kind);
    m.x = l.xOf(p.q1);
    m.y = l.yOf(p.q3);
    m.size = markSize;
    const Color c = seriesColor(p.series);
    if (m.shape == MarkerShape::Cross) {
      m.fill = kTransparent;
      m.stroke = c;
      m.strokeWidth = 1.5;
    } else {
      m.fill = Color{c.r, c.g, c.b, 0.85};
      m.stroke = Color{255, 255, 255, 0.9};
      m.strokeWidth = 0.75;
    }
    m.tip = p.tip;
    l.marks.push_back(std::move(m));
  }

  l.legend = legend.entries;
  l.legendColumns = legend.columns;
  for (auto& e : l.legend) moveLegendEntry(e, l.plot.right() + 24, l.plot.y);
  if (data.identityLine) placeIdentityLine(l);
  return l;
}

void drawTransitionMap(const MapLayout& l, PlotPainter& p) {
  p.begin(l.width, l.height);
  p.rect(0, 0, l.width, l.height, kWhite, kTransparent, 0);

  p.beginGroup("grid");
  for (const auto& t : l.xTicks) p.line(t.pixel, l.plot.y, t.pixel, l.plot.bottom(), kGrid, 1);
  for (const auto& t : l.yTicks) p.line(l.plot.x, t.pixel, l.plot.right(), t.pixel, kGrid, 1);
  p.endGroup();

  p.beginGroup("bands");
  TextStyle bandText{kBandLabelSize, false, TextAnchor::Start, kInk};
  for (const auto& b : l.bands) {
    const Color fill = kBandFill[b.method % kBandFill.size()];
    p.rect(b.bar.x, b.bar.y, b.bar.w, b.bar.h, Color{fill.r, fill.g, fill.b, 0.7}, kTransparent, 0);
    // A label over its band gets a light ground, so that it reads on the bar.
    if (b.onBar && !b.label.empty())
      p.rect(b.labelBox.x - 1, b.bar.y - 2, b.labelBox.w + 2, b.bar.h + 4, Color{255, 255, 255, 0.75}, kTransparent, 0);
    bandText.anchor = b.anchor;
    p.text(b.labelX, b.baseline, b.label, bandText);
  }
  p.endGroup();

  if (l.identityX1 != l.identityX2) {
    p.beginGroup("identity");
    p.line(l.identityX1, l.identityY1, l.identityX2, l.identityY2, kIdentityLine, 1);
    p.endGroup();
  }

  p.beginGroup("marks");
  for (const auto& m : l.marks) p.mark(m);
  p.endGroup();

  p.beginGroup("axes");
  p.rect(l.plot.x, l.plot.y, l.plot.w, l.plot.h, kTransparent, kFrame, 1);
  p.line(l.plot.x, l.plot.bottom(), l.plot.right(), l.plot.bottom(), kAxis, 1);
  p.line(l.plot.x, l.plot.y, l.plot.x, l.plot.bottom(), kAxis, 1);
  TextStyle tickText{kLabelSize, false, TextAnchor::Middle, kInk};
  for (const auto& t : l.xTicks) {
    p.line(t.pixel, l.plot.bottom(), t.pixel, l.plot.bottom() + kTickLength, kAxis, 1);
    p.text(t.pixel, t.box.bottom() - 1, t.label, tickText);
  }
  tickText.anchor = TextAnchor::End;
  for (const auto& t : l.yTicks) {
    p.line(l.plot.x - kTickLength, t.pixel, l.plot.x, t.pixel, kAxis, 1);
    p.text(l.plot.x - kTickLength - kTickGap, t.pixel + kLabelSize * 0.36, t.label, tickText);
  }
  TextStyle axisTitle{kLabelSize, true, TextAnchor::Middle, kInk};
  p.text(l.plot.x + l.plot.w / 2, l.plot.bottom() + kTickLength + kTickGap + 2 * kLabelSize + 6, kQ1AxisTitle,
         axisTitle);
  axisTitle.anchor = TextAnchor::Start;
  p.text(kMargin, l.plot.y - 6, l.q3Title, axisTitle);
  p.endGroup();

  p.beginGroup("legend");
  const TextStyle legendText{kLabelSize, false, TextAnchor::Start, kInk};
  for (const auto& e : l.legend) {
    if (e.swatch.fill.alpha > 0 || e.swatch.stroke.alpha > 0) p.mark(e.swatch);
    for (std::size_t k = 0; k < e.lines.size(); ++k)
      p.text(e.textX, e.baseline + static_cast<double>(k) * e.lineHeight, e.lines[k], legendText);
  }
  p.endGroup();

  p.beginGroup("title");
  p.text(kMargin, l.titleBaseline, l.title, TextStyle{kTitleSize, true, TextAnchor::Start, kInk});
  if (!l.note.empty())
    p.text(l.width - kMargin, l.titleBaseline, l.note, TextStyle{kBandLabelSize, false, TextAnchor::End, kInk});
  p.endGroup();
  p.end();
}

}  // namespace plot
