// Reading and writing method files: the round trip, what is kept, and a table of bad files.

#include "host/sim/MethodFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempFolder.h"
#include "host/sim/StarterMethod.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"

namespace host::sim {
namespace {

using Json = nlohmann::ordered_json;

Json starterJson(StarterScan scan = StarterScan::Ida) { return methodToJson(*makeStarterMethod({scan, 2, 10.0, 5.0f, 130.0f})); }

TEST(MethodFile, RoundTripIsExactAndKeepsDeviceMembers) {
  Json doc = starterJson();
  doc["deviceMethods"][0]["vendorSettings"] = {{"nested", {1, 2.5, "x", nullptr, true}}, {"b", "\xc3\xa9"}};
  doc["deviceMethods"][1]["name"] = std::string(1 << 20, 'm');  // a megabyte text is fine
  doc["deviceMethods"][1]["periods"][0]["ida"]["criteria"]["200"] = 0.125;
  const auto method = parseMethod(doc.dump(), "test");
  const std::string text = methodToJsonText(*method);
  EXPECT_TRUE(Json::parse(text) == doc);  // not EXPECT_EQ: a megabyte diff helps nobody
  EXPECT_TRUE(methodToJsonText(*parseMethod(text, "saved")) == text);
  // Criteria are written in the order of their codes.
  doc["deviceMethods"][1]["periods"][0]["ida"]["criteria"]["-5"] = 1;
  const auto reordered = methodToJson(*parseMethod(doc.dump(), "test"));
  EXPECT_EQ(reordered["deviceMethods"][1]["periods"][0]["ida"]["criteria"].begin().key(), "-5");
  EXPECT_EQ(method->devices[0]->extra["vendorSettings"]["nested"][1], 2.5);
}

// The saved layout, byte for byte: layout.dam was written by the tree-building writer and holds
// every case of the one-line rule (objects nesting three levels and four, empty arrays and
// objects, kept device members of any depth), escapes, and numbers in each of their forms.
TEST(MethodFile, SavedBytesMatchTheFixtures) {
  const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  test::ScopedVelmoraHome home;
  for (const auto& fixture : {here / "data" / "layout.dam", here / ".." / ".." / "examples" / "mrm-starter.dam",
                              here / ".." / ".." / "examples" / "ida-starter.dam",
                              here / ".." / ".." / "examples" / "fullscan-starter.dam"}) {
    const std::string bytes = platform::readWholeFile(fixture.string());
    const auto method = parseMethod(bytes, fixture.string());
    EXPECT_TRUE(methodToJsonText(*method) == bytes) << fixture;
    method->SaveAs(home.folder().file("saved.dam"), true);
    EXPECT_TRUE(platform::readWholeFile(home.folder().file("saved.dam")) == bytes) << fixture;
  }
}

// The layout as the tree-building writer gave it: dump() for a value that fits on one line.
void dumpedTree(const Json& v, int indent, std::string& out) {
  auto depth = [](auto&& self, const Json& j) -> int {
    int d = 0;
    if (!j.is_structured()) return 0;
    for (const auto& c : j) d = std::max(d, self(self, c));
    return d + 1;
  };
  if (!v.is_structured() || v.empty() || (v.is_object() && depth(depth, v) <= 3)) {
    out += v.dump();
    return;
  }
  out += v.is_object() ? "{\n" : "[\n";
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it != v.begin()) out += ",\n";
    out.append(static_cast<std::size_t>(indent + 2), ' ');
    if (v.is_object()) out += Json(it.key()).dump() + ": ";
    dumpedTree(*it, indent + 2, out);
  }
  out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + (v.is_object() ? "}" : "]");
}

// Random methods of every shape: the direct writer gives the bytes of the dumped tree.
TEST(MethodFile, WriterEqualsTheDumpedTree) {
  std::mt19937_64 rng(2024);
  auto below = [&](uint64_t n) { return static_cast<int>(rng() % n); };
  auto mass = [&]() -> double {
    switch (below(4)) {
      case 0: return below(2) ? 0.0 : -0.0;
      case 1: return below(4000) / 8.0;
      default:
        for (;;) {
          const double d = std::bit_cast<double>(rng() & 0x7FFFFFFFFFFFFFFFull);
          if (std::isfinite(d)) return d;
        }
    }
  };
  auto text = [&] {
    const char* pieces[] = {"CE", "DP", "\"", "\\", "\t", "\x01", "\xc3\xa9", "\xe2\x9c\x93", " ", "x", "\x7f"};
    std::string s;
    for (int n = below(4); n >= 0; --n) s += pieces[below(std::size(pieces))];
    return s;
  };
  auto kept = [&](auto&& self, int depth) -> Json {
    switch (depth <= 0 ? below(5) : below(7)) {
      case 0: return nullptr;
      case 1: return below(2) == 1;
      case 2: return static_cast<int64_t>(rng());
      case 3: return mass();
      case 4: return text();
      case 5: {
        Json a = Json::array();
        for (int n = below(3); n > 0; --n) a.push_back(self(self, depth - 1));
        return a;
      }
      default: {
        Json o = Json::object();
        for (int n = below(3); n > 0; --n) o[text() + std::to_string(n)] = self(self, depth - 1);
        return o;
      }
    }
  };
  auto range = [&] {
    Json params = Json::array();
    for (int n = below(3); n > 0; --n) {
      const float lo = -static_cast<float>(below(100)) / 4, hi = static_cast<float>(below(1000)) / 3;
      params.push_back({{"name", n == 1 ? "CE" : "DP"}, {"start", lo}, {"stop", hi}, {"min", lo}, {"max", hi}});
    }
    return Json{{"q1", mass()}, {"middle", mass()}, {"q3", mass()}, {"dwellTime", mass()}, {"parameters", params}};
  };
  // A range like the one before it, as a run's ranges are: the same dwell time and parameters,
  // or the same but for one of them (a sign of zero, a name, a value, one parameter more or less).
  auto nextRange = [&](const Json& before) {
    Json r = before;
    r["q1"] = mass();
    r["q3"] = mass();
    Json& params = r["parameters"];
    switch (below(6)) {
      case 0: r["dwellTime"] = std::signbit(before["dwellTime"].get<double>()) ? 0.0 : -0.0; break;
      case 1:
        if (!params.empty()) {
          std::string name = params[0]["name"];
          name.back() = static_cast<char>(name.back() ^ 3);  // CE <-> CF, DP <-> DS: never another's
          params[0]["name"] = name;
        }
        break;
      case 2:
        if (!params.empty()) params.back()["stop"] = params.back()["max"];
        break;
      case 3:
        if (!params.empty()) params.erase(params.size() - 1);
        else params.push_back({{"name", "CE"}, {"start", 1.0}, {"stop", 2.0}, {"min", 0.0}, {"max", 3.0}});
        break;
      default: break;
    }
    return r;
  };
  for (int round = 0; round < 300; ++round) {
    Json devices = Json::array();
    for (int d = below(4); d > 0; --d) {
      const int kind = below(3) ? 0 : below(5) - 2;
      Json device = {{"kind", kind}};
      if (kind == 0 && below(3) == 0) device["polarity"] = below(2) ? "negative" : "positive";
      for (int n = below(3); n > 0; --n) device["kept" + std::to_string(n)] = kept(kept, below(5));
      if (kind == 0) {
        Json periods = Json::array();
        for (int p = below(4); p > 0; --p) {
          Json experiments = Json::array();
          for (int e = below(3); e > 0; --e) {
            Json ranges = Json::array();
            for (int r = below(6); r > 0; --r) ranges.push_back(ranges.empty() || below(4) == 0 ? range() : nextRange(ranges.back()));
            experiments.push_back({{"scanType", below(8)}, {"template", range()}, {"massRanges", ranges}});
          }
          Json period = {{"duration", mass()}, {"experiments", experiments}};
          if (below(2)) {
            Json ida = Json::object();
            if (below(2)) {
              Json criteria = Json::object();
              for (int c = below(4); c > 0; --c) criteria[std::to_string(below(300) - 100)] = below(2) ? Json(below(9)) : Json(mass());
              ida["criteria"] = criteria;
            }
            if (below(2)) {
              Json list = Json::array();
              for (int n = below(3); n > 0; --n) list.push_back({{"mass", mass()}, {"values", {below(5), -below(5), 7}}});
              ida["inclusionList"] = list;
            }
            period["ida"] = ida;
          }
          periods.push_back(period);
        }
        device["periods"] = periods;
      }
      devices.push_back(device);
    }
    const Json doc = {{"format", kMethodFormat}, {"version", 1}, {"duration", mass()},
                      {"instrument", {{"model", text()}, {"ceLimits", {{"min", 1.5}, {"max", 200.25}}}}},
                      {"deviceMethods", devices}};
    const auto method = parseMethod(doc.dump(), "random");
    std::string expected;
    dumpedTree(methodToJson(*method), 0, expected);
    ASSERT_EQ(methodToJsonText(*method), expected + "\n") << "round " << round;
  }
}

// The numbers of a saved method are dump()'s own: short decimals (read from text or computed,
// as a run's masses are), values next to powers of two and ten, at the edges of the short
// form's range, single-precision values, and any bits at all.
TEST(MethodFile, NumberTextsAreDumpsOwn) {
  std::mt19937_64 rng(7);
  std::vector<double> values;
  for (int i = 0; i < 100000; ++i) {
    const int decimals = static_cast<int>(rng() % 9);
    const uint64_t whole = rng() % (uint64_t{1} << (rng() % 40));
    std::string text = std::to_string(whole) + "." + std::to_string(rng() % 1000000000).substr(0, static_cast<std::size_t>(decimals));
    values.push_back(std::strtod(text.c_str(), nullptr));
  }
  for (int k = 0; k < 50000; ++k) {
    const double offset = 1.0 + 0.1 * k;
    values.push_back(300.0 + offset);
    values.push_back(50.0 + 20.0 * (k % 5) + offset);
    values.push_back(offset / 3);
  }
  for (double power = 1e-6; power < 1e18; power *= 10) {
    for (const double v : {power, std::ldexp(1.0, std::ilogb(power))}) {
      double below = v, above = v;
      for (int n = 0; n < 50; ++n) {
        values.push_back(below = std::nextafter(below, 0.0));
        values.push_back(above = std::nextafter(above, 1e300));
      }
    }
  }
  for (int i = 0; i < 50000; ++i) {
    values.push_back(decimalOfFloat(std::bit_cast<float>(static_cast<uint32_t>(rng()) & 0x7F7FFFFFu)));
    const double any = std::bit_cast<double>(rng());
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(std::ldexp(static_cast<double>(rng() >> 11), -static_cast<int>(rng() % 60)));
  }
  char mine[64], theirs[64];
  for (const double v : values) {
    const std::string_view a(mine, static_cast<std::size_t>(jsonNumberText(mine, v) - mine));
    const std::string_view b(theirs, static_cast<std::size_t>(nlohmann::detail::to_chars(theirs, theirs + 64, v) - theirs));
    ASSERT_EQ(a, b) << std::hexfloat << v;
  }
}

TEST(MethodFile, SingleValuesReadBackAsWritten) {
  EXPECT_EQ(decimalOfFloat(35.1f), 35.1);
  EXPECT_EQ(decimalOfFloat(0.1f), 0.1);
  Json doc = starterJson(StarterScan::Mrm);
  doc["deviceMethods"][1]["periods"][0]["experiments"][0]["massRanges"][0]["parameters"][0]["start"] = 33.3;
  const auto text = methodToJsonText(*parseMethod(doc.dump(), "test"));
  EXPECT_NE(text.find("\"start\":33.3,"), std::string::npos) << text;
}

TEST(MethodFile, PolarityIsPositiveWhereMissingAndKeptAsWritten) {
  const std::string older = methodToJsonText(*parseMethod(starterJson().dump(), "older"));
  auto method = parseMethod(older, "older");
  auto& ms = dynamic_cast<MsMethod&>(*method->devices[1]);
  EXPECT_EQ(ms.GetPolarity(), host::Polarity::Positive);
  // Positive on a method without a polarity changes nothing in its file.
  ms.SetPolarity(host::Polarity::Positive);
  EXPECT_EQ(methodToJsonText(*method), older);

  ms.SetPolarity(host::Polarity::Negative);
  const std::string negative = methodToJsonText(*method);
  const Json doc = Json::parse(negative);
  EXPECT_EQ(doc["deviceMethods"][1]["polarity"], "negative");
  EXPECT_EQ(std::next(doc["deviceMethods"][1].begin()).key(), "polarity");  // right after "kind"
  auto reread = parseMethod(negative, "negative");
  EXPECT_EQ(dynamic_cast<MsMethod&>(*reread->devices[1]).GetPolarity(), host::Polarity::Negative);
  EXPECT_EQ(methodToJsonText(*reread), negative);

  // Back to positive, a method that stated its polarity goes on stating it; another device's
  // "polarity" is that device's own member.
  ms.SetPolarity(host::Polarity::Positive);
  EXPECT_EQ(Json::parse(methodToJsonText(*method))["deviceMethods"][1]["polarity"], "positive");
  Json pump = starterJson();
  pump["deviceMethods"][0]["polarity"] = 7;
  EXPECT_EQ(parseMethod(pump.dump(), "pump")->devices[0]->extra["polarity"], 7);
}

struct BadFile {
  const char* name;
  std::string text;  ///< the file's bytes
  int number;
  const char* says;  ///< part of the description
};

std::string mutated(const char* pointer, const Json& value) {
  Json doc = starterJson();
  doc[Json::json_pointer(pointer)] = value;
  return doc.dump();
}

std::string without(const char* parent, const char* member) {
  Json doc = starterJson();
  doc[Json::json_pointer(parent)].erase(member);
  return doc.dump();
}

TEST(MethodFile, BadFilesFailWithTheirNumberAndTheMember) {
  const char* range0 = "/deviceMethods/1/periods/0/experiments/0/massRanges/0";
  const std::string p0 = "/deviceMethods/1/periods/0";
  std::string deep = "{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}";
  Json deepDoc = starterJson();
  const BadFile cases[] = {
      {"empty file", "", kErrInvalidFileFormat, "not a JSON document"},
      {"not JSON", "{\n  \"format\": \n}", kErrInvalidFileFormat, "line 3, column 1"},
      {"trailing junk", starterJson().dump() + "x", kErrInvalidFileFormat, "not a JSON document"},
      {"array root", "[1]", kErrInvalidFileFormat, "expected an object"},
      {"other format", mutated("/format", "Other"), kErrInvalidFileFormat, "format: expected \"Velmora acquisition method\""},
      {"huge format text", mutated("/format", std::string(1 << 20, 'x')), kErrInvalidFileFormat, "xxx...\""},
      {"version 2", mutated("/version", 2), kErrInvalidFileFormat, "unsupported version 2"},
      {"version as text", mutated("/version", "1"), kErrInvalidFileFormat, "version: expected a whole number"},
      {"version 1.0", mutated("/version", 1.0), kErrInvalidFileFormat, "unsupported version"},
      {"missing duration", without("", "duration"), kErrInvalidFileFormat, "missing member \"duration\""},
      {"negative duration", mutated("/duration", -1), kErrInvalidFileFormat, "duration: expected a number of at least 0"},
      {"infinite number", R"({"format":"Velmora acquisition method","version":1,"duration":1e999})",
       kErrInvalidFileFormat, "number overflow parsing '1e999'"},
      {"unknown member", mutated("/extra", 1), kErrInvalidFileFormat, "unknown member \"extra\""},
      {"kind as text", mutated("/deviceMethods/0/kind", "1"), kErrInvalidFileFormat, "deviceMethods[0].kind: expected a whole number"},
      {"kind beyond 32 bits", mutated("/deviceMethods/0/kind", 4294967296LL), kErrInvalidFileFormat, "deviceMethods[0].kind: the number lies outside"},
      {"periods not an array", mutated(("/deviceMethods/1/periods"), Json::object()), kErrInvalidFileFormat, "deviceMethods[1].periods: expected an array"},
      {"too many device methods", mutated("/deviceMethods", Json(std::vector<Json>(17, Json{{"kind", 1}}))), kErrInvalidFileFormat, "more than 16 entries"},
      {"unknown scan type", mutated((p0 + "/experiments/0/scanType").c_str(), 99), kErrInvalidFileFormat, "experiments[0].scanType: unknown scan type 99"},
      {"missing template", without((p0 + "/experiments/0").c_str(), "template"), kErrInvalidFileFormat, "missing member \"template\""},
      {"negative Q1", mutated((std::string(range0) + "/q1").c_str(), -5), kErrInvalidFileFormat, "massRanges[0].q1"},
      {"CE start outside its limits", mutated((std::string(range0) + "/parameters/0/start").c_str(), 500), kErrInvalidFileFormat, "start and stop must lie within min and max"},
      {"CE beyond single precision", mutated((std::string(range0) + "/parameters/0/max").c_str(), 1e300), kErrInvalidFileFormat, "beyond single precision"},
      {"limits reversed", mutated("/instrument/ceLimits/min", 200), kErrInvalidFileFormat, "instrument.ceLimits: min is above max"},
      {"duplicate parameter", mutated((std::string(range0) + "/parameters/1/name").c_str(), "CE"), kErrInvalidFileFormat, "a second parameter \"CE\""},
      {"criterion code not a number", mutated((p0 + "/ida/criteria/abc").c_str(), 1), kErrInvalidFileFormat, "criterion code \"abc\""},
      {"criterion code not canonical", mutated((p0 + "/ida/criteria/0123").c_str(), 1), kErrInvalidFileFormat, "criterion code \"0123\""},
      {"criterion value text", mutated((p0 + "/ida/criteria/5").c_str(), "x"), kErrInvalidFileFormat, "criteria.5: expected a number"},
      {"inclusion entry short", mutated((p0 + "/ida/inclusionList").c_str(), Json::array({Json{{"mass", 1.0}, {"values", {1, 0}}}})), kErrInvalidFileFormat, "inclusionList[0].values: expected three whole numbers"},
      {"polarity neither", mutated("/deviceMethods/1/polarity", "both"), kErrInvalidFileFormat, "deviceMethods[1].polarity: expected \"positive\" or \"negative\""},
      {"polarity as a number", mutated("/deviceMethods/1/polarity", 1), kErrInvalidFileFormat, "deviceMethods[1].polarity: expected"},
      {"nesting too deep", mutated("/deviceMethods/0/deep", Json::parse(deep)), kErrInvalidFileFormat, "nests deeper than 64"},
  };
  for (const auto& c : cases) {
    try {
      parseMethod(c.text, "/data/m.dam");
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), c.number) << c.name;
      EXPECT_NE(e.description().find(c.says), std::string::npos) << c.name << ": " << e.description();
      EXPECT_EQ(e.description().rfind("Invalid file format: /data/m.dam: ", 0), 0u) << c.name << ": " << e.description();
      EXPECT_LT(e.description().size(), 500u) << c.name;
    }
  }
}

TEST(MethodFile, FileFailuresComeFromThePlatform) {
  test::ScopedVelmoraHome home;
  try {
    loadMethodFile(home.folder().file("missing.dam"));
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::number(platform::Failure::FileNotFound));
  }
  EXPECT_THROW(loadMethodFile(home.path()), platform::Error);
  const std::string good = home.folder().write("good.dam", starterJson().dump());
  EXPECT_EQ(loadMethodFile(good)->devices.size(), 2u);
}

}  // namespace
}  // namespace host::sim
