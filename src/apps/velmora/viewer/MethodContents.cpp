#include "MethodContents.h"

#include <cstdio>

namespace velmora {
namespace {

using host::sim::AcqMethod;

template <typename F>
void forEachPeriod(const AcqMethod& method, F&& visit) {
  int p = 0;
  for (const auto& d : method.devices)
    if (const auto* ms = dynamic_cast<const host::sim::MsMethod*>(d.get()))
      for (const auto& period : ms->periods) visit(p++, *period);
}

const host::sim::IdaCriteriaWithList* inclusionList(const host::sim::Period& period) {
  const auto* ida = dynamic_cast<const host::sim::IdaPeriod*>(&period);
  return ida ? dynamic_cast<const host::sim::IdaCriteriaWithList*>(ida->ida.get()) : nullptr;
}

std::string plural(std::size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::string fixedText(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string ceText(const host::sim::MassRange& range) {
  for (const auto& p : range.table->parameters) {
    if (p->name != host::sim::kCeParameter) continue;
    if (p->start == p->stop) return fixedText(p->start, 1);
    return fixedText(p->start, 1) + "-" + fixedText(p->stop, 1);
  }
  return "-";
}

std::vector<RangeRow> methodRangeRows(const AcqMethod& method) {
  std::vector<RangeRow> rows;
  forEachPeriod(method, [&](int p, const host::sim::Period& period) {
    for (std::size_t e = 0; e < period.experiments.size(); ++e) {
      const auto& ex = *period.experiments[e];
      const char* scan = host::sim::scanTypeName(ex.scanType);
      for (std::size_t r = 0; r < ex.ranges.size(); ++r) {
        const auto& range = *ex.ranges[r];
        rows.push_back({p, static_cast<int>(e), scan ? scan : "?", static_cast<int>(r), range.q1, range.middle, range.q3,
                        range.dwellTime, ceText(range), ex.scanType == static_cast<int16_t>(host::sim::ScanType::Mrm)});
      }
    }
  });
  return rows;
}

std::vector<InclusionRow> methodInclusionRows(const AcqMethod& method) {
  std::vector<InclusionRow> rows;
  forEachPeriod(method, [&](int p, const host::sim::Period& period) {
    if (const auto* list = inclusionList(period))
      for (std::size_t i = 0; i < list->entries.size(); ++i) {
        const auto& entry = list->entries[i];
        rows.push_back({p, static_cast<int>(i), entry.mass, entry.a, entry.b, entry.c});
      }
  });
  return rows;
}

plot::MapData methodMapData(const AcqMethod& method, const std::string& name) {
  plot::MapData data;
  std::size_t ranges = 0, entries = 0;
  auto startSeries = [&](const std::string& label) {
    data.series.push_back(label);
    data.methods.push_back({label, {}});
  };
  forEachPeriod(method, [&](int p, const host::sim::Period& period) {
    for (std::size_t e = 0; e < period.experiments.size(); ++e) {
      const auto& ex = *period.experiments[e];
      if (ex.scanType != static_cast<int16_t>(host::sim::ScanType::Mrm) || ex.ranges.empty()) continue;
      startSeries("period " + std::to_string(p) + ", experiment " + std::to_string(e));
      for (const auto& range : ex.ranges) {
        plot::MapPoint point;
        point.q1 = range->q1;
        point.q3 = range->q3;
        point.kind = plot::MarkKind::MassRange;
        point.series = static_cast<int32_t>(data.series.size() - 1);
        point.tip = fixedText(range->q1, 4) + " \xE2\x86\x92 " + fixedText(range->q3, 4) + ", dwell " +
                    fixedText(range->dwellTime, 2) + " ms, CE " + ceText(*range) + " (" + data.series.back() + ")";
        data.methods.back().points.push_back(data.points.size());
        data.points.push_back(std::move(point));
        ++ranges;
      }
    }
    const auto* list = inclusionList(period);
    if (!list || list->entries.empty()) return;
    startSeries("period " + std::to_string(p) + ", inclusion list");
    for (const auto& entry : list->entries) {
      plot::MapPoint point;
      point.q1 = entry.mass;
      point.q3 = entry.mass;
      point.kind = plot::MarkKind::InclusionEntry;
      point.series = static_cast<int32_t>(data.series.size() - 1);
      point.tip = fixedText(entry.mass, 4) + " (" + data.series.back() + ")";
      data.methods.back().points.push_back(data.points.size());
      data.points.push_back(std::move(point));
      ++entries;
    }
  });
  data.title = name;
  if (ranges || !entries) data.title += " \xE2\x80\x94 " + plural(ranges, "MRM transition", "MRM transitions");
  if (entries) data.title += (ranges ? ", " : " \xE2\x80\x94 ") + plural(entries, "inclusion entry", "inclusion entries");
  return data;
}

}  // namespace velmora
