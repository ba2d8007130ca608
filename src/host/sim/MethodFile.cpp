#include "host/sim/MethodFile.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>

#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"

namespace host::sim {
namespace {

using Json = nlohmann::ordered_json;

// The texts of an MS method's "polarity".
constexpr const char* kPositive = "positive";
constexpr const char* kNegative = "negative";

// Whether arrays and objects nest deeper than `limit`, strings skipped. Checked before parsing so
// that nothing deeper is ever built (saving walks the document recursively). The parser stops at
// the first fault, and up to there this count is its nesting.
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Texts of the file quoted in messages are cut, so that a megabyte string stays readable.
std::string shown(const std::string& text) {
  constexpr std::size_t kShown = 40;
  return "\"" + (text.size() <= kShown ? text : text.substr(0, kShown) + "...") + "\"";
}

// The member a check is about, built into text only when the check fails: a chain of parents
// on the stack ("deviceMethods[1].periods[0].duration").
struct Where {
  const Where* parent = nullptr;
  const char* name = nullptr;  ///< member name; nullptr for an array index
  std::size_t index = 0;       ///< array index when name is nullptr

  std::string str() const {
    if (!parent) return name ? name : "";
    std::string head = parent->str();
    if (!name) return head + "[" + std::to_string(index) + "]";
    return head.empty() ? name : head + "." + name;
  }
};

class Loader {
 public:
  explicit Loader(const std::string& source) : m_source(source) {}

  [[noreturn]] void fail(const Where& where, const std::string& what) const {
    std::string text = "Invalid file format: " + m_source + ": ";
    if (const std::string w = where.str(); !w.empty()) text += w + ": ";
    throw platform::Error(kErrInvalidFileFormat, text + what);
  }

  const Json& object(const Json& v, const Where& where) const {
    if (!v.is_object()) fail(where, "expected an object");
    return v;
  }

  // Refuses members the format does not know.
  void onlyMembers(const Json& obj, std::initializer_list<const char*> allowed, const Where& where) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* name : allowed) known = known || it.key() == name;
      if (!known) fail(where, "unknown member " + shown(it.key()));
    }
  }

  const Json& member(const Json& obj, const char* name, const Where& where) const {
    auto it = obj.find(name);
    if (it == obj.end()) fail(where, std::string("missing member \"") + name + "\"");
    return *it;
  }

  static Where at(const Where& where, const char* name) { return Where{&where, name, 0}; }
  static Where item(const Where& where, std::size_t index) { return Where{&where, nullptr, index}; }

  double finite(const Json& v, const Where& where) const {
    if (!v.is_number()) fail(where, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) fail(where, "the number is not finite");
    return d;
  }

  double nonNegative(const Json& v, const Where& where) const {
    const double d = finite(v, where);
    if (d < 0) fail(where, "expected a number of at least 0");
    return d;
  }

  float single(const Json& v, const Where& where) const {
    const double d = finite(v, where);
    if (std::fabs(d) > std::numeric_limits<float>::max()) fail(where, "the number is beyond single precision");
    return static_cast<float>(d);
  }

  int64_t integer(const Json& v, const Where& where, int64_t lo, int64_t hi) const {
    if (!v.is_number_integer()) fail(where, "expected a whole number");
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi))
      fail(where, "the number lies outside " + std::to_string(lo) + " to " + std::to_string(hi));
    const int64_t i = v.get<int64_t>();
    if (i < lo || i > hi) fail(where, "the number lies outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return i;
  }

  const Json& array(const Json& v, const Where& where, std::size_t maxCount) const {
    if (!v.is_array()) fail(where, "expected an array");
    if (v.size() > maxCount) fail(where, "more than " + std::to_string(maxCount) + " entries");
    return v;
  }

  std::string text(const Json& v, const Where& where) const {
    if (!v.is_string()) fail(where, "expected a text");
    return v.get<std::string>();
  }

  std::shared_ptr<AcqMethod> method(const Json& doc) {
    const Where root;
    object(doc, root);
    onlyMembers(doc, {"format", "version", "duration", "instrument", "deviceMethods"}, root);
    const std::string format = text(member(doc, "format", root), at(root, "format"));
    if (format != kMethodFormat)
      fail(at(root, "format"), "expected \"" + std::string(kMethodFormat) + "\", found " + shown(format));
    const Json& version = member(doc, "version", root);
    if (!version.is_number()) fail(at(root, "version"), "expected a whole number");
    if (!version.is_number_integer() || version.get<int64_t>() != kMethodVersion)
      fail(at(root, "version"), "unsupported version " + version.dump() + " (this host reads version " +
                          std::to_string(kMethodVersion) + ")");
    auto out = std::make_shared<AcqMethod>();
    out->duration = nonNegative(member(doc, "duration", root), at(root, "duration"));
    *out->instrument = instrument(member(doc, "instrument", root), at(root, "instrument"));
    m_instrument = out->instrument;
    const Json& devices = array(member(doc, "deviceMethods", root), at(root, "deviceMethods"), kMaxDeviceMethods);
    for (std::size_t i = 0; i < devices.size(); ++i) out->devices.push_back(device(devices[i], item(at(root, "deviceMethods"), i)));
    return out;
  }

 private:
  Instrument instrument(const Json& v, const Where& where) const {
    object(v, where);
    onlyMembers(v, {"model", "ceLimits"}, where);
    Instrument out;
    out.model = text(member(v, "model", where), at(where, "model"));
    if (auto it = v.find("ceLimits"); it != v.end()) {
      const Where w = at(where, "ceLimits");
      object(*it, w);
      onlyMembers(*it, {"min", "max"}, w);
      out.ceMin = single(member(*it, "min", w), at(w, "min"));
      out.ceMax = single(member(*it, "max", w), at(w, "max"));
      if (out.ceMin > out.ceMax) fail(w, "min is above max");
    }
    return out;
  }

  std::shared_ptr<DeviceMethod> device(const Json& v, const Where& where) const {
    object(v, where);
    const auto kind = static_cast<int32_t>(integer(member(v, "kind", where), at(where, "kind"), INT32_MIN, INT32_MAX));
    std::shared_ptr<DeviceMethod> out;
    if (kind == host::kDeviceKindMs) {
      auto ms = std::make_shared<MsMethod>();
      if (auto it = v.find("polarity"); it != v.end()) ms->polarity = polarity(*it, at(where, "polarity"));
      const Where w = at(where, "periods");
      const Json& periods = array(member(v, "periods", where), w, kMaxPeriods);
      for (std::size_t i = 0; i < periods.size(); ++i) ms->periods.push_back(period(periods[i], item(w, i)));
      out = ms;
    } else {
      out = std::make_shared<DeviceMethod>();
    }
    out->kind = kind;
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it.key() != "kind" && !(kind == host::kDeviceKindMs && (it.key() == "periods" || it.key() == "polarity")))
        out->extra[it.key()] = it.value();
    return out;
  }

  host::Polarity polarity(const Json& v, const Where& where) const {
    if (v == kPositive) return host::Polarity::Positive;
    if (v == kNegative) return host::Polarity::Negative;
    fail(where, std::string("expected \"") + kPositive + "\" or \"" + kNegative + "\"");
  }

  std::shared_ptr<Period> period(const Json& v, const Where& where) const {
    object(v, where);
    onlyMembers(v, {"duration", "experiments", "ida"}, where);
    std::shared_ptr<Period> out;
    if (auto it = v.find("ida"); it != v.end()) {
      auto p = std::make_shared<IdaPeriod>();
      p->ida = ida(*it, at(where, "ida"));
      out = p;
    } else {
      out = std::make_shared<Period>();
    }
    out->duration = nonNegative(member(v, "duration", where), at(where, "duration"));
    const Where w = at(where, "experiments");
    const Json& experiments = array(member(v, "experiments", where), w, kMaxExperiments);
    for (std::size_t i = 0; i < experiments.size(); ++i) out->experiments.push_back(experiment(experiments[i], item(w, i)));
    return out;
  }

  std::shared_ptr<IdaCriteria> ida(const Json& v, const Where& where) const {
    object(v, where);
    onlyMembers(v, {"criteria", "inclusionList"}, where);
    std::shared_ptr<IdaCriteria> out;
    if (auto it = v.find("inclusionList"); it != v.end()) {
      auto withList = std::make_shared<IdaCriteriaWithList>();
      const Where w = at(where, "inclusionList");
      const Json& entries = array(*it, w, kMaxInclusionEntries);
      for (std::size_t i = 0; i < entries.size(); ++i) withList->entries.push_back(inclusionEntry(entries[i], item(w, i)));
      out = withList;
    } else {
      out = std::make_shared<IdaCriteria>();
    }
    if (auto it = v.find("criteria"); it != v.end()) {
      const Where w = at(where, "criteria");
      object(*it, w);
      if (it->size() > kMaxCriteria) fail(w, "more than " + std::to_string(kMaxCriteria) + " entries");
      for (auto c = it->begin(); c != it->end(); ++c) {
        const std::string& key = c.key();
        int32_t code = 0;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), code);
        // Only the canonical form, so that "007" and "7" cannot both name criterion 7.
        if (ec != std::errc() || end != key.data() + key.size() || std::to_string(code) != key)
          fail(w, "criterion code " + shown(key) + " is not a whole number");
        finite(c.value(), at(w, key.c_str()));
        out->criteria[code] = c.value();
      }
    }
    return out;
  }

  InclusionEntry inclusionEntry(const Json& v, const Where& where) const {
    object(v, where);
    onlyMembers(v, {"mass", "values"}, where);
    InclusionEntry out;
    out.mass = nonNegative(member(v, "mass", where), at(where, "mass"));
    const Where w = at(where, "values");
    const Json& values = array(member(v, "values", where), w, 3);
    if (values.size() != 3) fail(w, "expected three whole numbers");
    out.a = static_cast<int32_t>(integer(values[0], item(w, 0), INT32_MIN, INT32_MAX));
    out.b = static_cast<int32_t>(integer(values[1], item(w, 1), INT32_MIN, INT32_MAX));
    out.c = static_cast<int32_t>(integer(values[2], item(w, 2), INT32_MIN, INT32_MAX));
    return out;
  }

  std::shared_ptr<Experiment> experiment(const Json& v, const Where& where) const {
    object(v, where);
    onlyMembers(v, {"scanType", "template", "massRanges"}, where);
    auto out = std::make_shared<Experiment>();
    const Where st = at(where, "scanType");
    out->scanType = static_cast<int16_t>(integer(member(v, "scanType", where), st, INT16_MIN, INT16_MAX));
    if (!scanTypeName(out->scanType)) fail(st, "unknown scan type " + std::to_string(out->scanType));
    out->templ = massRange(member(v, "template", where), at(where, "template"));
    const Where w = at(where, "massRanges");
    const Json& ranges = array(member(v, "massRanges", where), w, kMaxMassRanges);
    for (std::size_t i = 0; i < ranges.size(); ++i) out->ranges.push_back(massRange(ranges[i], item(w, i)));
    out->instrument = m_instrument;
    return out;
  }

  std::shared_ptr<MassRange> massRange(const Json& v, const Where& where) const {
    object(v, where);
    onlyMembers(v, {"q1", "middle", "q3", "dwellTime", "parameters"}, where);
    auto out = std::make_shared<MassRange>();
    out->q1 = nonNegative(member(v, "q1", where), at(where, "q1"));
    out->middle = nonNegative(member(v, "middle", where), at(where, "middle"));
    out->q3 = nonNegative(member(v, "q3", where), at(where, "q3"));
    out->dwellTime = nonNegative(member(v, "dwellTime", where), at(where, "dwellTime"));
    const Where w = at(where, "parameters");
    const Json& params = array(member(v, "parameters", where), w, kMaxParameters);
    std::set<std::string> names;
    for (std::size_t i = 0; i < params.size(); ++i) {
      auto p = parameter(params[i], item(w, i));
      if (!names.insert(p->name).second) fail(item(w, i), "a second parameter " + shown(p->name));
      out->table->parameters.push_back(std::move(p));
    }
    return out;
  }

  std::shared_ptr<Parameter> parameter(const Json& v, const Where& where) const {
    object(v, where);
    onlyMembers(v, {"name", "start", "stop", "min", "max"}, where);
    auto out = std::make_shared<Parameter>();
    out->name = text(member(v, "name", where), at(where, "name"));
    if (out->name.empty()) fail(at(where, "name"), "the name is empty");
    out->start = single(member(v, "start", where), at(where, "start"));
    out->stop = single(member(v, "stop", where), at(where, "stop"));
    out->min = single(member(v, "min", where), at(where, "min"));
    out->max = single(member(v, "max", where), at(where, "max"));
    if (out->min > out->max) fail(where, "min is above max");
    if (out->start < out->min || out->start > out->max || out->stop < out->min || out->stop > out->max)
      fail(where, "start and stop must lie within min and max");
    return out;
  }

  const std::string& m_source;
  std::shared_ptr<const Instrument> m_instrument;
};

Json rangeToJson(const MassRange& r) {
  Json out = Json::object();
  out["q1"] = r.q1;
  out["middle"] = r.middle;
  out["q3"] = r.q3;
  out["dwellTime"] = r.dwellTime;
  Json params = Json::array();
  for (const auto& p : r.table->parameters) {
    Json jp = Json::object();
    jp["name"] = p->name;
    jp["start"] = decimalOfFloat(p->start);
    jp["stop"] = decimalOfFloat(p->stop);
    jp["min"] = decimalOfFloat(p->min);
    jp["max"] = decimalOfFloat(p->max);
    params.push_back(std::move(jp));
  }
  out["parameters"] = std::move(params);
  return out;
}

Json periodToJson(const Period& p) {
  Json out = Json::object();
  out["duration"] = p.duration;
  Json experiments = Json::array();
  for (const auto& e : p.experiments) {
    Json je = Json::object();
    je["scanType"] = e->scanType;
    je["template"] = rangeToJson(*e->templ);
    Json ranges = Json::array();
    for (const auto& r : e->ranges) ranges.push_back(rangeToJson(*r));
    je["massRanges"] = std::move(ranges);
    experiments.push_back(std::move(je));
  }
  out["experiments"] = std::move(experiments);
  if (const auto* ida = dynamic_cast<const IdaPeriod*>(&p)) {
    Json ji = Json::object();
    Json criteria = Json::object();
    for (const auto& [code, value] : ida->ida->criteria) criteria[std::to_string(code)] = value;
    ji["criteria"] = std::move(criteria);
    if (const auto* withList = dynamic_cast<const IdaCriteriaWithList*>(ida->ida.get())) {
      Json entries = Json::array();
      for (const auto& e : withList->entries) entries.push_back(Json{{"mass", e.mass}, {"values", {e.a, e.b, e.c}}});
      ji["inclusionList"] = std::move(entries);
    }
    out["ida"] = std::move(ji);
  }
  return out;
}

}  // namespace

double decimalOfFloat(float value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  double out = value;
  std::from_chars(buf, res.ptr, out);
  return out;
}

std::shared_ptr<AcqMethod> parseMethod(std::string_view bytes, const std::string& source) {
  Loader loader(source);
  if (bytes.size() > kMaxMethodFileBytes)
    loader.fail(Where{}, "the file is larger than " + std::to_string(kMaxMethodFileBytes / (1024 * 1024)) + " MB");
  if (nestsDeeperThan(bytes, kMaxJsonDepth))
    loader.fail(Where{}, "the document nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  Json doc;
  try {
    doc = Json::parse(bytes);
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without its tag;
    // a number beyond a double ("1e999") comes as out_of_range.406, also a fault of the text.
    std::string what = e.what();
    if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
    if (what.size() > 300) what = what.substr(0, 300) + "...";
    loader.fail(Where{}, "not a JSON document: " + what);
  }
  return loader.method(doc);
}

std::shared_ptr<AcqMethod> loadMethodFile(const std::string& path) {
  // One check of kind and size, on the descriptor that is read: a FIFO or /dev/zero fails at once.
  return parseMethod(platform::readRegularFile(path, kMaxMethodFileBytes), path);
}

Json methodToJson(const AcqMethod& method) {
  Json doc = Json::object();
  doc["format"] = kMethodFormat;
  doc["version"] = kMethodVersion;
  doc["duration"] = method.duration;
  doc["instrument"] = Json{{"model", method.instrument->model},
                           {"ceLimits", Json{{"min", decimalOfFloat(method.instrument->ceMin)},
                                             {"max", decimalOfFloat(method.instrument->ceMax)}}}};
  Json devices = Json::array();
  for (const auto& d : method.devices) {
    Json jd = Json::object();
    jd["kind"] = d->kind;
    const auto* ms = dynamic_cast<const MsMethod*>(d.get());
    if (ms && ms->polarity) jd["polarity"] = *ms->polarity == host::Polarity::Negative ? kNegative : kPositive;
    for (auto it = d->extra.begin(); it != d->extra.end(); ++it) jd[it.key()] = it.value();
    if (ms) {
      Json periods = Json::array();
      for (const auto& p : ms->periods) periods.push_back(periodToJson(*p));
      jd["periods"] = std::move(periods);
    }
    devices.push_back(std::move(jd));
  }
  doc["deviceMethods"] = std::move(devices);
  return doc;
}

}  // namespace host::sim
