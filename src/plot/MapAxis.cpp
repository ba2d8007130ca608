#include "plot/MapAxis.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "plot/TextMetrics.h"

namespace plot {

std::string fixedText(double v, int decimals) {
  std::array<char, 64> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  std::string text(buf.data(), res.ptr);
  if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos) text = decimals > 0 ? "0." + std::string(decimals, '0') : "0";
  return text;
}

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

std::vector<double> tickValues(double lo, double hi, double step) {
  std::vector<double> values;
  const double first = std::ceil(lo / step - 1e-9);
  for (double k = first; k * step <= hi + step * 1e-9 && values.size() < 200; k += 1) values.push_back(k * step);
  return values;
}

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

AxisSteps q3Steps(const MapLayout& l, double plotHeight) {
  const double ySpan = (l.q3Max - l.q3Min) * plotHeight / std::max(1.0, plotHeight - 2 * l.yInset);
  const auto [yStep, yDecimals] = niceStep(ySpan, plotHeight / (kLabelSize * 3.5));
  const double yLo = l.q3Min - (ySpan - (l.q3Max - l.q3Min)) / 2;
  const double yHi = yLo + ySpan;
  return {tickValues(yLo, yHi, yStep), yDecimals};
}

AxisSteps q1Steps(const MapLayout& l, double plotWidth) {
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
  return {tickValues(xLo, xHi, xStep.first), xStep.second};
}

std::vector<Tick> q3Ticks(const MapLayout& l, const AxisSteps& steps) {
  std::vector<Tick> ticks;
  for (double v : steps.values) {
    Tick t;
    t.value = v;
    t.pixel = l.yOf(v);
    if (t.pixel < l.plot.y - 0.5 || t.pixel > l.plot.bottom() + 0.5) continue;
    t.label = fixedText(v, steps.decimals);
    const double w = estimateTextWidth(t.label, kLabelSize);
    t.box = Rect{l.plot.x - kTickLength - kTickGap - w, t.pixel - kLabelSize * 0.5, w, kLabelSize};
    ticks.push_back(std::move(t));
  }
  return ticks;
}

std::vector<Tick> q1Ticks(const MapLayout& l, const AxisSteps& steps) {
  std::vector<Tick> ticks;
  for (double v : steps.values) {
    Tick t;
    t.value = v;
    t.pixel = l.xOf(v);
    if (t.pixel < l.plot.x - 0.5 || t.pixel > l.plot.right() + 0.5) continue;
    t.label = fixedText(v, steps.decimals);
    const double w = estimateTextWidth(t.label, kLabelSize);
    t.box = Rect{t.pixel - w / 2, l.plot.bottom() + kTickLength + kTickGap, w, kLabelSize};
    ticks.push_back(std::move(t));
  }
  return ticks;
}

}  // namespace plot
