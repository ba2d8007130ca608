#include "plot/TransitionMap.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "plot/DejaVuSansWidths.h"
#include "platform/Unicode.h"

namespace plot {
namespace {

constexpr double kMargin = 12;          // picture edge to anything drawn
constexpr double kTickLength = 5;
constexpr double kTickGap = 4;          // tick end to its label
constexpr double kLabelGapX = 14;       // least room between two Q1 tick labels
constexpr double kRowHeight = 16;       // one legend line
constexpr double kSwatchSize = 9;
constexpr double kLaneHeight = 12;      // one lane of the methods' strip
constexpr double kBarHeight = 6;
constexpr double kBandLabelGap = 4;     // band end to its label, or band start to a label over it
constexpr double kMaxLegendFraction = 0.45;  // of the picture's width
constexpr std::size_t kMaxLegendText = 32;   // characters of a legend name
constexpr double kColumnGap = 14;            // between two legend columns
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
const Color kNone{0, 0, 0, 0.0};
const Color kKindSwatch{110, 110, 110};
const std::array<Color, 2> kBandFill = {Color{120, 144, 176}, Color{176, 132, 92}};

// Distinct hues (Tableau 20 without its greys), after the parent's near-black.
constexpr std::array<std::array<uint8_t, 3>, 18> kPalette = {{
    {31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {214, 39, 40},  {148, 103, 189}, {140, 86, 75},
    {227, 119, 194}, {188, 189, 34}, {23, 190, 207}, {174, 199, 232}, {255, 187, 120}, {152, 223, 138},
    {255, 152, 150}, {197, 176, 213}, {196, 156, 148}, {247, 182, 210}, {219, 219, 141}, {158, 218, 229},
}};

// Advance widths of DejaVu Sans in ems, in groups rounded up: the wide side of hinted and
// fallback fonts alike.
double charWidth(unsigned char c) {
  if (c >= '0' && c <= '9') return 0.64;
  switch (c) {
    case ' ': case '.': case ',': case ':': case ';': case '\'': case '|': case '!': return 0.34;
    case 'i': case 'j': case 'l': return 0.29;
    case 'f': case 't': case 'r': case '(': case ')': case '[': case ']': case '-': return 0.43;
    case 'm': case 'w': return 0.98;
    case 'M': case 'W': return 1.0;
    case '+': case '=': case '<': case '>': case '~': return 0.84;
    default: break;
  }
  if (c >= 'A' && c <= 'Z') return 0.78;
  if (c >= 'a' && c <= 'z') return 0.63;
  return 0.8;
}

// U+FFFD, which the SVG shows for a byte that starts no character and for a control character;
// as wide as in DejaVu Sans Bold.
constexpr double kReplacementEms = 1.12;
// A character no table knows is drawn by a fallback font: CJK and most other scripts take an em.
constexpr double kUnknownEms = 1.0;

// One character's width in ems, never less than its advance in DejaVu Sans.
double charEms(char32_t c, bool bold) {
  if (c < 0x20 || c == 0xFFFD) return kReplacementEms;
  const double regular = dejaVuSansAdvance(c, false);
  if (regular < 0) return kUnknownEms;
  if (c < 0x80) {
    // The groups, where a glyph is no wider; its bold as much wider again as the font draws it.
    const double grouped = std::max(charWidth(static_cast<unsigned char>(c)), regular);
    return bold && regular > 0 ? grouped * dejaVuSansAdvance(c, true) / regular : grouped;
  }
  return bold ? dejaVuSansAdvance(c, true) : regular;
}

// The next character of `text` at `i`, moving `i` past it; a byte that starts no character is
// U+FFFD, as the SVG writes it.
char32_t nextChar(std::string_view text, std::size_t& i) {
  const platform::Utf8Char c = platform::utf8CharAt(text, i);
  i += c.valid ? c.length : 1;  // as the SVG writes it: a U+FFFD for each byte
  return c.code;
}

// A text cut to at most `maxWidth`, ending in an ellipsis when cut (on a UTF-8 boundary).
std::string fitted(const std::string& text, double size, double maxWidth, bool bold = false) {
  if (estimateTextWidth(text, size, bold) <= maxWidth) return text;
  const std::string ellipsis = "\xE2\x80\xA6";
  std::string cut = text;
  while (!cut.empty() && estimateTextWidth(cut + ellipsis, size, bold) > maxWidth) {
    cut.pop_back();
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0) cut.pop_back();
  }
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();  // "long…", not "long …"
  return cut.empty() ? std::string() : cut + ellipsis;
}

// A text cut in its middle to at most `maxWidth`, so that both ends stay ("Drug + … number 12"):
// metabolites share their beginning, the drug's name, and differ at the end.
std::string fittedMiddle(const std::string& text, double size, double maxWidth) {
  if (estimateTextWidth(text, size) <= maxWidth) return text;
  const std::string ellipsis = "\xE2\x80\xA6";
  std::vector<std::string> chars;  // whole UTF-8 characters
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
    chars.push_back(text.substr(i, len));
    i += len;
  }
  std::size_t head = chars.size() / 2, tail = chars.size() - head;
  auto joined = [&] {
    std::string out;
    for (std::size_t i = 0; i < head; ++i) out += chars[i];
    out += ellipsis;
    for (std::size_t i = chars.size() - tail; i < chars.size(); ++i) out += chars[i];
    return out;
  };
  while (head + tail > 0 && estimateTextWidth(joined(), size) > maxWidth) (head >= tail ? head : tail) -= 1;
  return joined();
}

// A legend name cut to at most `maxWidth`. A metabolite's name is the drug's name, " + " and the
// transformation: the transformation is what tells the lines apart, so it stays whole and the
// drug's name is cut at its end ("Acetaminophen (Pa… + glucuronidation"), as long as the drug keeps a
// third of the room; any other name is cut in its middle.
std::string fittedLegendName(const std::string& text, double size, double maxWidth) {
  if (estimateTextWidth(text, size) <= maxWidth) return text;
  const std::size_t split = text.rfind(" + ");
  if (split != std::string::npos && split > 0) {
    const std::string end = text.substr(split);
    const double endWidth = estimateTextWidth(end, size);
    if (endWidth <= maxWidth * 2 / 3) {
      std::string head = text.substr(0, split);
      while (!head.empty() && head.back() == ' ') head.pop_back();
      head = fitted(head, size, maxWidth - endWidth);
      if (!head.empty()) return head + end;
    }
  }
  return fittedMiddle(text, size, maxWidth);
}

std::string fixedText(double v, int decimals) {
  std::array<char, 64> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  std::string text(buf.data(), res.ptr);
  if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos) text = decimals > 0 ? "0." + std::string(decimals, '0') : "0";
  return text;
}

// The 1-2-5 step that gives at most `maxTicks` ticks over the range, and its decimals.
std::pair<double, int> niceStep(double span, double maxTicks) {
  maxTicks = std::max(maxTicks, 1.0);
  const double raw = span / maxTicks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * power;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) {
      step = m * power;
      break;
    }
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  return {step, decimals};
}

// Ticks of [lo, hi] at multiples of step.
std::vector<double> tickValues(double lo, double hi, double step) {
  std::vector<double> values;
  const double first = std::ceil(lo / step - 1e-9);
  for (double k = first; k * step <= hi + step * 1e-9 && values.size() < 200; k += 1) values.push_back(k * step);
  return values;
}

struct Domain {
  double lo = 0, hi = 1;
};

Domain domainOf(const std::vector<MapPoint>& points, bool q1) {
  Domain d{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const auto& p : points) {
    const double v = q1 ? p.q1 : p.q3;
    if (!std::isfinite(v)) continue;
    d.lo = std::min(d.lo, v);
    d.hi = std::max(d.hi, v);
  }
  if (d.lo > d.hi) return {0, 100};
  if (d.hi - d.lo < 1e-9) {
    const double half = std::max(1.0, std::abs(d.lo) * 0.01);
    return {d.lo - half, d.hi + half};
  }
  return d;
}

double markSizeFor(std::size_t n) { return n <= 50 ? 9 : n <= 300 ? 7 : n <= 2000 ? 5 : 4; }

// Frame to the outermost marks' centres along an axis of `extent` pixels.
double insetFor(double extent, double markSize) { return markSize / 2 + std::max(kMinMarkGap, kRangeMargin * extent); }

Mark swatchMark(MarkerShape shape, double x, double y, const Color& color) {
  Mark m;
  m.shape = shape;
  m.x = x;
  m.y = y;
  m.size = kSwatchSize;
  if (shape == MarkerShape::Cross) {
    m.fill = kNone;
    m.stroke = color;
    m.strokeWidth = 1.5;
  } else {
    m.fill = color;
    m.stroke = kNone;
    m.strokeWidth = 0;
  }
  return m;
}

struct LegendPlan {
  std::vector<LegendEntry> entries;
  int columns = 0;
  double width = 0;
};

// Legend lines laid out from (0, 0); moved into place once the plot is known.
LegendPlan planLegend(const MapData& data, double maxHeight, double maxWidth) {
  struct Line {
    std::string text;
    Mark swatch;
  };
  std::vector<Line> lines;
  std::vector<bool> used(data.series.size(), false);
  std::array<bool, 6> kinds{};
  for (const auto& p : data.points) {
    if (p.series >= 0 && static_cast<std::size_t>(p.series) < used.size()) used[static_cast<std::size_t>(p.series)] = true;
    kinds[static_cast<std::size_t>(p.kind)] = true;
  }
  // The kinds' shapes first: a cut legend loses colours, never a shape.
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (!kinds[k]) continue;
    const auto kind = static_cast<MarkKind>(k);
    lines.push_back({markKindName(kind), swatchMark(markKindShape(kind), 0, 0, kKindSwatch)});
  }
  for (std::size_t s = 0; s < data.series.size(); ++s)
    if (used[s]) lines.push_back({data.series[s], swatchMark(MarkerShape::Square, 0, 0, seriesColor(static_cast<int32_t>(s)))});
  LegendPlan plan;
  if (lines.empty()) return plan;
  const double textRoom = estimateTextWidth(std::string(kMaxLegendText, 'a'), kLabelSize);
  std::vector<double> widths;
  for (auto& line : lines) {
    line.text = fittedLegendName(line.text, kLabelSize, textRoom);
    widths.push_back(kSwatchSize + 6 + estimateTextWidth(line.text, kLabelSize));
  }
  // Width of the legend with `rows` lines a column (the first `count` lines).
  auto widthFor = [&](int rows, int count) {
    double total = 0;
    for (int first = 0; first < count; first += rows) {
      double column = 0;
      for (int i = first; i < std::min(count, first + rows); ++i) column = std::max(column, widths[static_cast<std::size_t>(i)]);
      total += (first ? kColumnGap : 0) + column;
    }
    return total;
  };
  // Columns of kLegendRowsPerColumn lines; longer columns only when the columns would not fit
  // across, and the lines beyond what fits counted in a last line.
  const int fitRows = std::max(1, static_cast<int>(maxHeight / kRowHeight));
  const auto n = static_cast<int>(lines.size());
  int rows = std::min(kLegendRowsPerColumn, fitRows);
  while (rows < fitRows && rows < n && widthFor(rows, n) > maxWidth) ++rows;
  int count = n;
  if (widthFor(rows, n) > maxWidth) {
    while (count > 1 && widthFor(rows, count) > maxWidth) count -= rows;
    count = std::max(1, std::min(count, n) - 1);
    const std::string more = "+ " + std::to_string(n - count) + " more";
    lines.resize(static_cast<std::size_t>(count));
    widths.resize(static_cast<std::size_t>(count));
    lines.push_back({more, swatchMark(MarkerShape::Square, 0, 0, kNone)});
    widths.push_back(kSwatchSize + 6 + estimateTextWidth(more, kLabelSize));
    ++count;
  }
  double x = 0;
  plan.columns = (count + rows - 1) / rows;
  for (int c = 0; c < plan.columns; ++c) {
    double columnWidth = 0;
    for (int r = 0; r < rows && c * rows + r < count; ++r) {
      const auto k = static_cast<std::size_t>(c * rows + r);
      LegendEntry e;
      e.text = lines[k].text;
      const double y = r * kRowHeight;
      e.swatch = lines[k].swatch;
      e.swatch.x = x + kSwatchSize / 2;
      e.swatch.y = y + kRowHeight / 2;
      e.textX = x + kSwatchSize + 6;
      e.baseline = y + kRowHeight / 2 + kLabelSize * 0.36;
      e.box = Rect{x, y, widths[k], kRowHeight};
      columnWidth = std::max(columnWidth, widths[k]);
      plan.entries.push_back(std::move(e));
    }
    x += columnWidth + kColumnGap;
  }
  plan.width = x - kColumnGap;
  return plan;
}

void move(LegendEntry& e, double dx, double dy) {
  e.swatch.x += dx;
  e.swatch.y += dy;
  e.textX += dx;
  e.baseline += dy;
  e.box.x += dx;
  e.box.y += dy;
}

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

double estimateTextWidth(std::string_view utf8, double size, bool bold) {
  double ems = 0;
  for (std::size_t i = 0; i < utf8.size();) ems += charEms(nextChar(utf8, i), bold);
  return ems * size;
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
    // Q3 ticks: about one per three and a half lines of labels.
    const double ySpan = (l.q3Max - l.q3Min) * plotHeight / std::max(1.0, plotHeight - 2 * l.yInset);
    const auto [yStep, yDecimals] = niceStep(ySpan, plotHeight / (kLabelSize * 3.5));
    const double yLo = l.q3Min - (ySpan - (l.q3Max - l.q3Min)) / 2;
    const double yHi = yLo + ySpan;
    const auto yValues = tickValues(yLo, yHi, yStep);
    double yLabelWidth = 0;
    for (double v : yValues) yLabelWidth = std::max(yLabelWidth, estimateTextWidth(fixedText(v, yDecimals), kLabelSize));
    const double plotLeft = kMargin + yLabelWidth + kTickGap + kTickLength;
    const double plotWidth = std::max(40.0, width - plotLeft - legendRoom - kMargin);
    l.plot = Rect{plotLeft, plotTop, plotWidth, plotHeight};

    l.yTicks.clear();
    for (double v : yValues) {
      Tick t;
      t.value = v;
      t.pixel = l.yOf(v);
      if (t.pixel < l.plot.y - 0.5 || t.pixel > l.plot.bottom() + 0.5) continue;
      t.label = fixedText(v, yDecimals);
      const double w = estimateTextWidth(t.label, kLabelSize);
      t.box = Rect{l.plot.x - kTickLength - kTickGap - w, t.pixel - kLabelSize * 0.5, w, kLabelSize};
      l.yTicks.push_back(std::move(t));
    }

    l.xInset = insetFor(plotWidth, markSize);
    // Q1 ticks: as many as their labels allow side by side.
    const double xSpan = (l.q1Max - l.q1Min) * plotWidth / std::max(1.0, plotWidth - 2 * l.xInset);
    const double xLo = l.q1Min - (xSpan - (l.q1Max - l.q1Min)) / 2;
    const double xHi = xLo + xSpan;
    double labelWidth = estimateTextWidth(fixedText(std::max(std::abs(xLo), std::abs(xHi)), 2), kLabelSize);
    std::pair<double, int> xStep = niceStep(xSpan, plotWidth / (labelWidth + kLabelGapX));
    // The widest label at the chosen decimals decides how many fit; step up until they do.
    for (int tries = 0; tries < 8; ++tries) {
      double widest = 0;
      for (double v : tickValues(xLo, xHi, xStep.first))
        widest = std::max(widest, estimateTextWidth(fixedText(v, xStep.second), kLabelSize));
      const double pixelsPerStep = xStep.first / xSpan * plotWidth;
      if (pixelsPerStep >= widest + kLabelGapX) break;
      xStep = niceStep(xSpan, xSpan / (xStep.first * 1.5));
    }
    l.xTicks.clear();
    for (double v : tickValues(xLo, xHi, xStep.first)) {
      Tick t;
      t.value = v;
      t.pixel = l.xOf(v);
      if (t.pixel < l.plot.x - 0.5 || t.pixel > l.plot.right() + 0.5) continue;
      t.label = fixedText(v, xStep.second);
      const double w = estimateTextWidth(t.label, kLabelSize);
      t.box = Rect{t.pixel - w / 2, l.plot.bottom() + kTickLength + kTickGap, w, kLabelSize};
      l.xTicks.push_back(std::move(t));
    }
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
      m.fill = kNone;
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
  for (auto& e : l.legend) move(e, l.plot.right() + 24, l.plot.y);
  if (data.identityLine) placeIdentityLine(l);
  return l;
}

void drawTransitionMap(const MapLayout& l, PlotPainter& p) {
  p.begin(l.width, l.height);
  p.rect(0, 0, l.width, l.height, kWhite, kNone, 0);

  p.beginGroup("grid");
  for (const auto& t : l.xTicks) p.line(t.pixel, l.plot.y, t.pixel, l.plot.bottom(), kGrid, 1);
  for (const auto& t : l.yTicks) p.line(l.plot.x, t.pixel, l.plot.right(), t.pixel, kGrid, 1);
  p.endGroup();

  p.beginGroup("bands");
  TextStyle bandText{kBandLabelSize, false, TextAnchor::Start, kInk};
  for (const auto& b : l.bands) {
    const Color fill = kBandFill[b.method % kBandFill.size()];
    p.rect(b.bar.x, b.bar.y, b.bar.w, b.bar.h, Color{fill.r, fill.g, fill.b, 0.7}, kNone, 0);
    // A label over its band gets a light ground, so that it reads on the bar.
    if (b.onBar && !b.label.empty())
      p.rect(b.labelBox.x - 1, b.bar.y - 2, b.labelBox.w + 2, b.bar.h + 4, Color{255, 255, 255, 0.75}, kNone, 0);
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
  p.rect(l.plot.x, l.plot.y, l.plot.w, l.plot.h, kNone, kFrame, 1);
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
    p.text(e.textX, e.baseline, e.text, legendText);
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
