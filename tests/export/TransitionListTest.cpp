#include "export/TransitionList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <set>

#include "ExportFixture.h"
#include "platform/LocaleNumbers.h"

namespace {

using orvalis::TransitionList;

class TransitionListTest : public exporttest::ExportFixture {
 protected:
  /// Name and id of each molecule, parent first, then by offset index.
  static std::map<int, std::pair<std::string, std::string>> molecules(const TransitionList& l) {
    std::map<int, std::pair<std::string, std::string>> out;
    for (const auto& r : l.rows) out.emplace(r.molecule.offsetIndex, std::make_pair(r.molecule.name, r.molecule.id));
    return out;
  }
};

TEST_F(TransitionListTest, MoleculesAreTheDrugAndItsTransformations) {
  writeTransformations({row("1", "O", "15.995", "oxidation"), row("2", "O", "31.990", "oxidation"),
                        row("-1", "O", "-15.995", "oxidation"), row("-1", "CH2", "-14.016", "demethylation"),
                        row("1", "C6H8O6", "176.032", ""), row("3", "O", "47.985", "tri-oxidation, dark"),
                        row("2", "O", "33.0", "Di-oxidation"), row("-2", "CH2", "-28.031", "2x demethylation"),
                        row("2", "O", "34.0", "dioxygenation"), row("4", "O", "63.980", "tri-oxidation")});
  const auto m = molecules(list());
  const std::map<int, std::pair<std::string, std::string>> expected = {
      {-1, {"Drug", "Drug"}},
      // one name, two offsets: two molecules
      {0, {"Drug + oxidation (+15.995)", "Drug_oxidation_15.995"}},
      {1, {"Drug + 2 oxidation", "Drug_2_oxidation"}},
      {2, {"Drug + oxidation (-15.995)", "Drug_oxidation_-15.995"}},
      {3, {"Drug + demethylation", "Drug_demethylation"}},
      {4, {"Drug + offset 176.032", "Drug_offset_176.032"}},
      // a name that says its count is not given it again; one that says another count is
      {5, {"Drug + tri-oxidation, dark", "Drug_tri-oxidation_dark"}},
      {6, {"Drug + Di-oxidation", "Drug_Di-oxidation"}},
      {7, {"Drug + 2x demethylation", "Drug_2x_demethylation"}},
      {8, {"Drug + dioxygenation", "Drug_dioxygenation"}},
      {9, {"Drug + 4 tri-oxidation", "Drug_4_tri-oxidation"}},
  };
  EXPECT_EQ(m, expected);
}

TEST_F(TransitionListTest, IdsAreUniqueAndDependOnWhatARowIsNotWhereItStands) {
  writeExampleTable();
  const auto full = list();
  std::map<std::string, orvalis::Transition> byId;
  for (const auto& r : full.rows) EXPECT_TRUE(byId.emplace(r.id, r.transition).second) << "repeated id " << r.id;

  // Without the first fragment every row moves up; each keeps its id.
  prefs->FragmentMass(0, 0);
  const auto shorter = list();
  ASSERT_LT(shorter.rows.size(), full.rows.size());
  for (const auto& r : shorter.rows) {
    ASSERT_TRUE(byId.count(r.id)) << r.id;
    EXPECT_EQ(byId[r.id].Q1, r.transition.Q1) << r.id;
    EXPECT_EQ(byId[r.id].Q3, r.transition.Q3) << r.id;
  }

  // The lists of two drugs merge without a shared molecule or transition.
  prefs->NewMethod("Other drug");
  for (const auto& r : list().rows) {
    EXPECT_FALSE(byId.count(r.id)) << r.id;
    EXPECT_EQ(r.molecule.name.rfind("Other drug", 0), 0u) << r.molecule.name;
  }
}

TEST_F(TransitionListTest, AnIdaRunTargetsEachPrecursorOnce) {
  writeExampleTable();
  const auto ida = list(true);
  ASSERT_EQ(ida.rows.size(), 7u);  // parent, and two inclusion entries per metabolite
  const auto targets = orvalis::Targets(ida);
  ASSERT_EQ(targets.size(), 4u);
  const std::vector<std::string> ids = {"Drug_precursor", "Drug_oxidation_precursor", "Drug_2_oxidation_precursor",
                                        "Drug_glucuronidation_precursor"};
  const std::vector<double> q1 = {445.2, 445.2 + 15.995, 445.2 + 31.990, 445.2 + 176.032};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(targets[i].id, ids[i]);
    EXPECT_DOUBLE_EQ(targets[i].transition.Q1, q1[i]);
    EXPECT_EQ(targets[i].transition.Q3, targets[i].transition.Q1);
  }
  // An MRM run targets every transition.
  EXPECT_EQ(orvalis::Targets(list()).size(), list().rows.size());
}

TEST_F(TransitionListTest, IdsAreXmlNamesNoneTakingTheDocumentsOwn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Drug + oxidation", "Drug_oxidation"}, {"2-OH drug", "_2-OH_drug"}, {"", "_"},     {"a<b>&\"c\"", "a_b_c"},
      {"-x", "_-x"},                          {".x", "_.x"},             {"__", "__"},
      // beyond ASCII: the name's FNV-1a hash, the same in every run and on every machine
      {"Caf\xc3\xa9", "Caf_cfc290a9"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(orvalis::XmlName(in), out) << in;

  prefs->NewMethod("MS");  // the PSI-MS vocabulary's id in TraML
  EXPECT_EQ(list().rows.at(0).molecule.id, "MS_2");
}

TEST(XmlNameTest, NamesThatDifferBeyondAsciiKeepIdsApart) {
  // Every such character becomes "_": without the hash these pairs shared an id, and merging two
  // lists failed on a repeated transition id.
  const std::vector<std::string> names = {
      "\xe3\x82\xa2\xe3\x82\xb9\xe3\x83\x94\xe3\x83\xaa\xe3\x83\xb3",                          // aspirin in katakana
      "\xe3\x82\xa4\xe3\x83\x96\xe3\x83\x97\xe3\x83\xad\xe3\x83\x95\xe3\x82\xa7\xe3\x83\xb3",  // ibuprofen
      "Caf\xc3\xa9", "Caf\xc3\xa8", "Cafe", "Caf",
      "Drug\x01", "Drug\x02", "Drug", "caf\xe9" /* not UTF-8 */, "caf\xe8"};
  const std::regex ncName("[A-Za-z_][A-Za-z0-9._-]*");
  std::set<std::string> ids;
  for (const auto& n : names) {
    const std::string id = orvalis::XmlName(n);
    EXPECT_TRUE(std::regex_match(id, ncName)) << id;
    EXPECT_TRUE(ids.insert(id).second) << "repeated id " << id;
  }
  // The drug's metabolites stay apart from the other drug's, too.
  EXPECT_NE(orvalis::XmlName(names[0] + " + oxidation"), orvalis::XmlName(names[1] + " + oxidation"));
}

/// What an export writes for `v`, worked out apart: the decimal of at most six decimals that `v`
/// lies within a millionth of its last unit of, between 1e-3 and 1e9; else the general format.
std::string expectedExportText(double v) {
  const long double a = std::fabs(static_cast<long double>(v));
  if (a >= 1e-3L && a < 1e9L) {
    for (int k = 0; k <= 6; ++k) {
      const long double scaled = a * std::pow(10.0L, k);
      const long double m = std::nearbyint(scaled);
      if (m < 1 || std::fabs(scaled - m) >= 1e-6L) continue;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s%.*Lf", v < 0 ? "-" : "", k, m / std::pow(10.0L, k));
      std::string text = buf;
      if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
      }
      return text;
    }
  }
  return platform::formatGeneral(v, platform::NumberLocale::english());
}

// Masses given to a few decimals, summed, miss their decimal by float noise; an export writes the
// decimal (300.007 - 299 is 1.007, not 1.00700000000001), and a number that is no short decimal
// as the general format does.
TEST(ExportNumberTest, FloatNoiseIsNotWritten) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{300.007 - 299, "1.007"}, Case{445.2 + 15.994915 - 15.994915, "445.2"},
                        Case{0.1 + 0.2, "0.3"}, Case{-(300.007 - 299), "-1.007"}, Case{445.2500001, "445.2500001"},
                        Case{1234567.8950000001, "1234567.895"}, Case{20.3879445, "20.3879445"}})
    EXPECT_EQ(orvalis::ExportNumber(c.value), c.text) << std::hexfloat << c.value;
}

// Numbers of few decimals take a shorter way to their text; every number's text is still the
// one worked out apart: short decimals of every size and sign, their neighbours one ulp away,
// halves at the fifteenth digit, sums that miss a short decimal by an ulp, and any bit pattern.
TEST(ExportNumberTest, IsTheShortDecimalOrTheGeneralFormat) {
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<int> decimals(0, 9), exponent(-6, 11);
  std::uniform_int_distribution<uint64_t> mantissa(1, 999999999999), bits;
  std::vector<double> values = {0.0,    -0.0, 1e-3, 9.99999999999999e-4, 1e9,  999999999.9999999, 0.1 + 0.2,
                                300.0,  0.5,  1.5,  2.675,               1e-5, 123456789012345.0, 0.30000000000000004,
                                -301.1, 0.001, 5e-4, 999999999.5, 1234567.8950000001};
  for (int i = 0; i < 40000; ++i) {
    const double shortDecimal = static_cast<double>(mantissa(random) % 10000000) / std::pow(10.0, decimals(random)) *
                                (i % 2 ? -1 : 1);
    values.push_back(shortDecimal);
    values.push_back(std::nextafter(shortDecimal, INFINITY));
    values.push_back(std::nextafter(shortDecimal, -INFINITY));
    // A half at the fifteenth significant digit: 15 digits then a 5.
    const double scale = std::pow(10.0, exponent(random) - 15);
    values.push_back((static_cast<double>(mantissa(random)) * 1000 + 0.5) * scale);
    values.push_back(shortDecimal * 3 + 0.1);
    values.push_back(std::bit_cast<double>(bits(random)));
  }
  // Twice, the second time in another order: the texts of numbers written before are kept, and
  // a repeat, or another number in a repeat's place, must still get its own text.
  std::vector<double> again = values;
  std::shuffle(again.begin(), again.end(), random);
  values.insert(values.end(), again.begin(), again.end());
  int differing = 0;
  for (const double v : values) {
    if (orvalis::ExportNumber(v) == expectedExportText(v)) continue;
    if (++differing <= 5)
      ADD_FAILURE() << std::hexfloat << v << ": " << orvalis::ExportNumber(v) << " vs " << expectedExportText(v);
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
