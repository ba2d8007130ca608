#include "generation/TransitionExport.h"

#include "platform/LocaleNumbers.h"

namespace orvalis {
namespace {

std::string number(double v) { return platform::formatGeneral(v, platform::NumberLocale::english()); }

std::string methodName(const MProcPrefs& prefs, int64_t methodIndex) {
  return prefs.NewMethod() + (methodIndex == 0 ? std::string() : " " + platform::formatInteger(methodIndex + 1)) + ".dam";
}

std::string transformationName(const MVelmoraProcessing& run, int32_t index) {
  const auto& names = run.OffsetNames();
  const auto k = static_cast<std::size_t>(index);
  if (k < names.size() && !names[k].empty()) return names[k];
  return "offset " + platform::formatFixed(run.Offsets().at(k), 3);
}

template <std::size_t N>
std::string joined(const std::array<const char*, N>& fields, char separator) {
  std::string line;
  for (std::size_t i = 0; i < N; ++i) line += (i ? std::string(1, separator) : std::string()) + fields[i];
  return line + "\n";
}

std::string joined(const std::vector<std::string>& fields, char separator) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? std::string(1, separator) : std::string()) + fields[i];
  return line + "\n";
}

const char* sourceText(TransitionSource s) {
  switch (s) {
    case TransitionSource::Parent: return "parent";
    case TransitionSource::CommonNeutralLoss: return "common neutral loss";
    case TransitionSource::CommonFragment: return "common fragment";
  }
  return "";
}

}  // namespace

std::vector<TransitionRow> DescribeTransitions(const MVelmoraProcessing& run, const MProcPrefs& prefs) {
  std::vector<TransitionRow> rows;
  const auto& list = run.Transitions();
  const auto& origins = run.Origins();
  const bool ida = prefs.BuildInclusionList();
  const int64_t perMethod = prefs.MaxMRM() > 0 ? prefs.MaxMRM() : 1;
  rows.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    TransitionRow row;
    row.transition = list[i];
    row.origin = i < origins.size() ? origins[i] : TransitionOrigin{};
    row.method = methodName(prefs, ida ? 0 : static_cast<int64_t>(i) / perMethod);
    const std::string product =
        row.origin.fragmentSlot >= 0 ? "fragment " + std::to_string(row.origin.fragmentSlot + 1) : std::string("parent");
    if (row.origin.source == TransitionSource::Parent) {
      row.precursorName = "parent";
      row.productName = product;
      row.note = "parent";
    } else {
      const std::string name = transformationName(run, row.origin.offsetIndex);
      row.precursorName = name;
      row.productName = row.origin.source == TransitionSource::CommonNeutralLoss ? product + " + " + name : product;
      row.note = name + ": " + sourceText(row.origin.source);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::pair<std::string, int32_t>> PlannedMethods(const MVelmoraProcessing& run, const MProcPrefs& prefs) {
  const auto n = static_cast<int64_t>(run.Transitions().size());
  if (prefs.BuildInclusionList()) return {{methodName(prefs, 0), static_cast<int32_t>(n)}};
  std::vector<std::pair<std::string, int32_t>> methods;
  const int64_t m = prefs.MaxMRM() > 0 ? prefs.MaxMRM() : 1;
  for (int64_t first = 0, j = 0; first < n; first += m, ++j)
    methods.emplace_back(methodName(prefs, j), static_cast<int32_t>(std::min(m, n - first)));
  return methods;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string TransitionsAsTsv(const std::vector<TransitionRow>& rows) {
  std::string out = joined(columns::kTsv, '\t');
  for (const auto& r : rows) {
    const bool metabolite = r.origin.source != TransitionSource::Parent;
    out += joined({r.method, number(r.transition.Q1), number(r.transition.Q3), number(r.transition.CE),
                   sourceText(r.origin.source), metabolite ? r.precursorName : std::string(), r.productName},
                  '\t');
  }
  return out;
}

std::string TransitionsAsSkyline(const std::vector<TransitionRow>& rows, const std::string& listName) {
  std::string out = joined(columns::kSkyline, ',');
  for (const auto& r : rows)
    out += joined({CsvField(listName), CsvField(r.precursorName), number(r.transition.Q1), "1", CsvField(r.productName),
                   number(r.transition.Q3), "1", number(r.transition.CE), CsvField(r.note)},
                  ',');
  return out;
}

std::string TransitionsAsOpenMs(const std::vector<TransitionRow>& rows) {
  std::string out = joined(columns::kOpenMs, '\t');
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    const std::string group =
        r.origin.source == TransitionSource::Parent ? std::string("parent") : "T" + std::to_string(r.origin.offsetIndex + 1);
    out += joined({number(r.transition.Q1), number(r.transition.Q3), "1", "1", "1", r.precursorName,
                   number(r.transition.CE), group, group + "_" + std::to_string(i + 1), "0", r.note},
                  '\t');
  }
  return out;
}

}  // namespace orvalis
