#include "plot/MapLegend.h"

#include <algorithm>
#include <array>
#include <string>

#include "plot/TextMetrics.h"

namespace plot {
namespace {

constexpr double kRowHeight = 16;            // one legend line
constexpr double kSwatchSize = 9;
constexpr double kSwatchGap = 6;             // swatch to its text
constexpr std::size_t kMaxLegendText = 32;   // characters of a legend line
constexpr double kColumnGap = 14;            // between two legend columns
const Color kKindSwatch{110, 110, 110};

Mark swatchMark(MarkerShape shape, const Color& color) {
  Mark m;
  m.shape = shape;
  m.size = kSwatchSize;
  if (shape == MarkerShape::Cross) {
    m.fill = kTransparent;
    m.stroke = color;
    m.strokeWidth = 1.5;
  } else {
    m.fill = color;
    m.stroke = kTransparent;
    m.strokeWidth = 0;
  }
  return m;
}

/// One entry before it is placed: its name, its swatch, the lines drawn and their width.
struct Line {
  std::string text;
  Mark swatch;
  std::vector<std::string> lines;
  double width = 0;
};

Line lineOf(const std::string& text, Mark swatch, double textRoom) {
  Line l{text, swatch, wrapped(text, kLabelSize, textRoom), 0};
  for (const auto& line : l.lines) l.width = std::max(l.width, kSwatchSize + kSwatchGap + estimateTextWidth(line, kLabelSize));
  return l;
}

/// The height in lines of entry `i` of `count` entries, `extra` (a last entry) after `lines`' first.
int heightOf(const std::vector<Line>& lines, std::size_t count, const Line* extra, std::size_t i) {
  return static_cast<int>((i < count ? lines[i] : *extra).lines.size());
}

/// The first entry of each column when the first `count` entries (and `extra`) fill columns of
/// `rows` lines.
std::vector<std::size_t> columnStarts(const std::vector<Line>& lines, std::size_t count, int rows,
                                      const Line* extra = nullptr) {
  std::vector<std::size_t> starts;
  int used = rows;
  const std::size_t total = count + (extra ? 1 : 0);
  for (std::size_t i = 0; i < total; ++i) {
    const int height = heightOf(lines, count, extra, i);
    if (used + height > rows && used > 0) {
      starts.push_back(i);
      used = 0;
    }
    used += height;
  }
  return starts;
}

/// Width of the first `count` entries in columns of `rows` lines, and `extra` (a last entry) after them.
double widthFor(const std::vector<Line>& lines, std::size_t count, int rows, const Line* extra = nullptr) {
  const auto starts = columnStarts(lines, count, rows, extra);
  const std::size_t total = count + (extra ? 1 : 0);
  double width = 0;
  for (std::size_t c = 0; c < starts.size(); ++c) {
    const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : total;
    double column = 0;
    for (std::size_t i = starts[c]; i < end; ++i) column = std::max(column, (i < count ? lines[i] : *extra).width);
    width += (c ? kColumnGap : 0) + column;
  }
  return width;
}

// The legend with lines of at most `textRoom`; `shown`: the entries it holds before "+ N more".
LegendPlan planWith(const MapData& data, double maxHeight, double maxWidth, double textRoom, std::size_t& shown) {
  shown = 0;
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
    lines.push_back(lineOf(markKindName(kind), swatchMark(markKindShape(kind), kKindSwatch), textRoom));
  }
  // A name is never cut: the transformation at its end is what tells two metabolites apart. A
  // metabolite named after the drug ("Drug + oxidation") shows "+ oxidation" when the drug's own
  // line is there, so that the drug is named once and every transformation is read whole.
  const std::string drugPrefix = !data.series.empty() && used[0] ? data.series[0] + " + " : std::string();
  for (std::size_t s = 0; s < data.series.size(); ++s) {
    if (!used[s]) continue;
    const std::string& name = data.series[s];
    const bool drugNamed = s > 0 && !drugPrefix.empty() && name.starts_with(drugPrefix) && name.size() > drugPrefix.size();
    Line line = lineOf(drugNamed ? name.substr(drugPrefix.size() - 2) : name,
                       swatchMark(MarkerShape::Square, seriesColor(static_cast<int32_t>(s))), textRoom);
    line.text = name;
    lines.push_back(std::move(line));
  }
  LegendPlan plan;
  if (lines.empty()) return plan;
  const int fitRows = std::max(1, static_cast<int>(maxHeight / kRowHeight));
  int tallest = 1;
  for (const auto& l : lines) tallest = std::max(tallest, static_cast<int>(l.lines.size()));
  const std::size_t n = lines.size();
  int rows = std::min(std::max(kLegendRowsPerColumn, tallest), fitRows);
  while (rows < fitRows && widthFor(lines, n, rows) > maxWidth && columnStarts(lines, n, rows).size() > 1) ++rows;
  std::size_t count = n;
  shown = n;
  if (widthFor(lines, n, rows) > maxWidth) {
    // The most entries that fit with the line that counts the rest; the width grows with them.
    auto moreLine = [&](std::size_t upTo) {
      return lineOf("+ " + std::to_string(n - upTo) + " more", swatchMark(MarkerShape::Square, kTransparent), textRoom);
    };
    std::size_t lo = 0, hi = n - 1;  // lo entries fit (none, at the least), hi + 1 do not
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      const Line more = moreLine(mid);
      if (widthFor(lines, mid, rows, &more) <= maxWidth) lo = mid;
      else hi = mid - 1;
    }
    count = std::max<std::size_t>(1, lo);
    shown = count;
    lines.resize(count);
    lines.push_back(moreLine(count));
    ++count;
  }
  const auto starts = columnStarts(lines, count, rows);
  plan.columns = static_cast<int>(starts.size());
  double x = 0;
  for (std::size_t c = 0; c < starts.size(); ++c) {
    const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : count;
    double columnWidth = 0, y = 0;
    for (std::size_t k = starts[c]; k < end; ++k) {
      LegendEntry e;
      e.text = lines[k].text;
      e.lines = lines[k].lines;
      e.swatch = lines[k].swatch;
      e.swatch.x = x + kSwatchSize / 2;
      e.swatch.y = y + kRowHeight / 2;
      e.textX = x + kSwatchSize + kSwatchGap;
      e.baseline = y + kRowHeight / 2 + kLabelSize * 0.36;
      e.lineHeight = kRowHeight;
      const double height = kRowHeight * static_cast<double>(e.lines.size());
      e.box = Rect{x, y, lines[k].width, height};
      columnWidth = std::max(columnWidth, lines[k].width);
      y += height;
      plan.entries.push_back(std::move(e));
    }
    x += columnWidth + kColumnGap;
  }
  plan.width = x - kColumnGap;
  return plan;
}

}  // namespace

LegendPlan planLegend(const MapData& data, double maxHeight, double maxWidth) {
  // Lines of about kMaxLegendText characters; where that leaves names out, wider lines, which
  // take fewer rows, as far as the legend's width allows: the most names shown wins.
  const double base = estimateTextWidth(std::string(kMaxLegendText, 'a'), kLabelSize);
  const double widest = std::max(base, maxWidth - kSwatchSize - kSwatchGap);
  LegendPlan best;
  std::size_t bestShown = 0;
  for (const double room : {base, (base + widest) / 2, widest}) {
    std::size_t shown = 0;
    bool wrappedAny = false;
    LegendPlan plan = planWith(data, maxHeight, maxWidth, room, shown);
    for (const auto& e : plan.entries) wrappedAny = wrappedAny || e.lines.size() > 1;
    // Whole, or with no name wrapped: wider lines would hold no more.
    const bool whole = shown == plan.entries.size() || !wrappedAny;
    if (room == base || shown > bestShown) {
      bestShown = shown;
      best = std::move(plan);
    }
    if (whole) break;
  }
  return best;
}

void moveLegendEntry(LegendEntry& e, double dx, double dy) {
  e.swatch.x += dx;
  e.swatch.y += dy;
  e.textX += dx;
  e.baseline += dy;
  e.box.x += dx;
  e.box.y += dy;
}

}  // namespace plot
