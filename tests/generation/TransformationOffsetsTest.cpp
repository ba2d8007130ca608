// The used rows of the transformation table as a run reads them: which rows count, their
// offsets read bit for bit, and the fields each keeps.

#include "generation/TransformationOffsets.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>

#include "GenerationFixture.h"
#include "platform/Error.h"
#include "platform/LocaleNumbers.h"
#include "platform/RegistryStore.h"
#include "settings/CRegistry.h"

namespace {

using orvalis::OffsetRow;

class OffsetsTest : public gentest::GenerationFixture {};

TEST_F(OffsetsTest, OffsetsAreTheUsedDistinctValuesInFileOrder) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {"header only", {}, {}},
      {"one used", {used("15.995")}, {15.995}},
      {"unused flags", {{"1", "0", "1", "O", "15.995"}, {"2", "", "1", "O", "1.0"}, {"3", " 1", "1", "O", "2.0"}, {"4", "01", "1", "O", "3.0"}}, {}},
      {"same text at one decimal", {used("15.995"), used("16.031"), used("-15.995")}, {15.995, -15.995}},
      {"not a number is 0 once", {used("abc"), used("0.020"), used("176.032")}, {0.0, 176.032}},
      {"decimal comma read to the comma", {used("15,995")}, {15.0}},
      {"blanks before the number", {used("  42.011")}, {42.011}},
      {"short lines do not fail", {{"1"}, {"2", "1"}, used("79.957")}, {0.0, 79.957}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeTransformations(c.rows);
    const auto offsets = readOffsets();
    EXPECT_EQ(offsets.size(), c.expected.size());
    EXPECT_EQ(offsets.values(), c.expected);
    EXPECT_EQ(fieldOf(offsets, &OffsetRow::name).size(), c.expected.size());
  }
}

// The first offset of each "0.0" text is kept, whatever way the text is found: offsets near a
// half tenth (both sides, an ulp away), small negatives that round to "0.0", large and huge
// values, and fields that are not plain digits, against a plain reading of every row.
TEST_F(OffsetsTest, OffsetsOfOneTextAtOneDecimalKeepTheFirst) {
  std::mt19937_64 random(15);
  std::uniform_int_distribution<int> tenths(-200, 200), form(0, 7);
  std::vector<std::string> fields;
  for (int i = 0; i < 3000; ++i) {
    const double half = (tenths(random) + 0.5) / 10;
    double v = half;
    switch (form(random)) {
      case 0: v = std::nextafter(half, INFINITY); break;
      case 1: v = std::nextafter(half, -INFINITY); break;
      case 2: v = half + (tenths(random) % 7) * 1e-7; break;
      case 3: v = -0.001 * (tenths(random) % 60); break;
      case 4: v = (tenths(random) + 0.5) * 1e6 + 0.05; break;
      case 5: v = (tenths(random) % 3) * 1e17; break;
      default: break;
    }
    char text[64];
    std::snprintf(text, sizeof text, i % 5 == 0 ? " %.17g" : "%.17g", v);
    fields.emplace_back(text);
  }
  fields.insert(fields.end(), {"-0", "0", "-0.0", "1e400", "-1e400", "nan", "0.05", "-0.05", "1.", ".5"});
  std::vector<std::vector<std::string>> rows;
  std::vector<double> expected;
  std::set<std::string> texts;
  for (const auto& f : fields) {
    rows.push_back(used(f));
    double v = 0;
    try {
      v = platform::leadingNumber(f);
    } catch (const platform::Error&) {
      rows.pop_back();  // a number beyond a double fails the read: not part of this case
      continue;
    }
    if (texts.insert(platform::formatFixed(v, 1)).second) expected.push_back(v);
  }
  writeTransformations(rows);
  const auto offsets = readOffsets().values();
  ASSERT_EQ(offsets.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint64_t>(offsets[i]), std::bit_cast<uint64_t>(expected[i])) << i << ": " << expected[i];
}

TEST_F(OffsetsTest, OrvalisSettingsReadTheFileTheRegistryNames) {
  const std::string orvalisFile = home + "orvalis transformations.txt";
  writeTransformations({used("79.966", "Phosphorylation")}, orvalisFile);
  writeTransformations({used("15.995", "Oxidation")});
  prefs->BUseOrvalisSettings(true);
  EXPECT_EQ(readOffsets().size(), 0u);  // no registry value: no offsets

  platform::registry::Store::standard().setValue(platform::registry::Root::CurrentUser, orvalis::kOrvalisSettingsKey,
                                                 orvalis::kTransformationOptionsValue,
                                                 {platform::registry::REG_SZ, orvalisFile + '\0'});
  const auto p = readOffsets();
  EXPECT_EQ(p.size(), 1u);
  EXPECT_EQ(p.values(), std::vector<double>{79.966});
  EXPECT_EQ(fieldOf(p, &OffsetRow::name), std::vector<std::string>{"Phosphorylation"});

  prefs->BUseOrvalisSettings(false);
  EXPECT_EQ(readOffsets().values(), std::vector<double>{15.995});
}

// Plain decimals of 1 to 20 digits (leading and trailing zeros, a point last, a sign, around the
// 15 digits and 2^53 that a double holds exactly), each read bit for bit as the table's reading
// of a leading number reads it; each row's whole part is its own, so nearly every row is kept.
TEST_F(OffsetsTest, PlainDecimalOffsetsReadAsTheLeadingNumber) {
  std::mt19937_64 random(2000);
  std::uniform_int_distribution<int> digitOf(0, 9), formOf(0, 3), signOf(0, 3);
  std::vector<std::string> fields = {"999999999999999", "0.00000000000001", "9007199254740993", "0.1", "-0.000",
                                     "-00.50", "123456789.012345", "4503599627370497.5", "1.", ".5", "-.25"};
  for (int row = 0; row < 4000; ++row) {
    const std::string whole = std::to_string(row * 10 + 11);
    std::string fraction;
    const int length = std::uniform_int_distribution<int>(0, 18 - static_cast<int>(whole.size()))(random);
    for (int i = 0; i < length; ++i) fraction += static_cast<char>('0' + digitOf(random));
    std::string field = signOf(random) == 0 ? "-" : "";
    switch (formOf(random)) {
      case 0: field += whole + fraction; break;  // a whole number of up to 18 digits
      case 1: field += whole + "." + fraction; break;
      case 2: field += "00" + whole + "." + fraction; break;
      default: field += whole + "." + fraction + "0"; break;
    }
    fields.push_back(field);
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<std::string, double>> expected;
  std::set<std::string> texts;
  for (const auto& f : fields) {
    rows.push_back(used(f));
    const double v = platform::leadingNumber(f);
    if (texts.insert(platform::formatFixed(v, 1)).second) expected.emplace_back(f, v);
  }
  writeTransformations(rows);
  const auto offsets = readOffsets().values();
  ASSERT_EQ(offsets.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint64_t>(offsets[i]), std::bit_cast<uint64_t>(expected[i].second)) << expected[i].first;
}

TEST_F(OffsetsTest, EachOffsetKeepsTheCountAndFormulaOfItsLine) {
  // The exports name a metabolite by them; a short line lacks them.
  writeTransformations({{"1", "1", "2", "O", "31.990", "oxidation"},
                        {"2", "1", "-1", "CH2", "-14.016", "demethylation"},
                        {"3", "1", "1", "O", "32.0"},  // "32.0" repeats the first at one decimal
                        {"4", "1"}});
  const auto p = readOffsets();
  EXPECT_EQ(p.size(), 3u);
  EXPECT_EQ(fieldOf(p, &OffsetRow::count), (std::vector<std::string>{"2", "-1", ""}));
  EXPECT_EQ(fieldOf(p, &OffsetRow::formula), (std::vector<std::string>{"O", "CH2", ""}));
  EXPECT_EQ(fieldOf(p, &OffsetRow::name), (std::vector<std::string>{"oxidation", "demethylation", ""}));
}

}  // namespace
