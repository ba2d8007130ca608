#include "export/SkylineList.h"

#include <gtest/gtest.h>

#include <set>

#include "ExportFixture.h"
#include "platform/LocaleNumbers.h"
#include "support/SkylineListReader.h"

namespace {

class SkylineListTest : public exporttest::ExportFixture {
 protected:
  /// The list read back; every rule it breaks is a failure.
  static test::SkylineList read(const std::string& csv) {
    auto l = test::readSkylineList(csv);
    for (const auto& p : l.problems) ADD_FAILURE() << p;
    return l;
  }
};

TEST_F(SkylineListTest, AnMrmRunFollowsSkylinesRules) {
  writeTransformations({row("1", "O", "15.995", "oxidation"), row("1", "O", "-15.995", "oxidation"),
                        row("2", "O", "31.990", "oxidation")});
  const auto l = read(orvalis::TransitionsAsSkyline(list(false, 80)));
  EXPECT_EQ(l.header, (std::vector<std::string>{"Molecule List Name", "Precursor Name", "Precursor m/z",
                                                "Precursor Charge", "Product Name", "Product m/z", "Product Charge",
                                                "Explicit Collision Energy", "Explicit Declustering Potential", "Note"}));
  ASSERT_EQ(l.rows.size(), 14u);  // 2 fragments x (parent + 3 metabolites x 2)
  std::set<std::string> precursors;
  for (const auto& r : l.rows) {
    EXPECT_EQ(r.at("Molecule List Name"), "Drug");
    EXPECT_EQ(r.at("Explicit Declustering Potential"), "80");
    precursors.insert(r.at("Precursor Name"));
  }
  // One name per molecule: the two oxidations of one name stay apart.
  EXPECT_EQ(precursors, (std::set<std::string>{"Drug", "Drug + oxidation (+15.995)", "Drug + oxidation (-15.995)",
                                               "Drug + 2 oxidation"}));
  EXPECT_EQ(l.rows[1].at("Precursor m/z"), "461.195");
  EXPECT_EQ(l.rows[1].at("Product m/z"), "301.095");
  EXPECT_EQ(l.rows[1].at("Explicit Collision Energy"), "25");
}

TEST_F(SkylineListTest, AnIdaRunListsPrecursorIonsForTheInclusionList) {
  writeExampleTable();
  const auto l = read(orvalis::TransitionsAsSkyline(list(true)));
  ASSERT_EQ(l.rows.size(), 4u);  // the parent and three metabolites, once each
  for (const auto& r : l.rows) {
    EXPECT_EQ(r.at("Product m/z"), r.at("Precursor m/z"));
    EXPECT_EQ(r.at("Product Charge"), r.at("Precursor Charge"));
    EXPECT_EQ(r.at("Explicit Collision Energy"), "");
  }
  EXPECT_EQ(l.rows[3].at("Precursor Name"), "Drug + glucuronidation");
  EXPECT_EQ(l.rows[3].at("Precursor m/z"), "621.232");
  // No DP in the starter: no column for it.
  EXPECT_EQ(std::count(l.header.begin(), l.header.end(), "Explicit Declustering Potential"), 0);
}

TEST_F(SkylineListTest, NumbersTakeAPointAndNamesSurviveQuoting) {
  writeTransformations({row("1", "O", "15.995", "oxidation, \"ring\"")});
  prefs->NewMethod("Drug, batch \"7\"");
  prefs->FragmentCE(0, 25.5);
  const auto before = platform::currentLocale();
  platform::setCurrentLocale(platform::NumberLocale::german());
  const std::string csv = orvalis::TransitionsAsSkyline(list(false, 80.5));
  platform::setCurrentLocale(before);
  const auto l = read(csv);
  ASSERT_FALSE(l.rows.empty());
  EXPECT_EQ(l.rows[0].at("Molecule List Name"), "Drug, batch \"7\"");
  EXPECT_EQ(l.rows[1].at("Precursor Name"), "Drug, batch \"7\" + oxidation, \"ring\"");
  EXPECT_EQ(l.rows[0].at("Explicit Collision Energy"), "25.5");
  EXPECT_EQ(l.rows[0].at("Explicit Declustering Potential"), "80.5");
}

TEST_F(SkylineListTest, AKnownFormulaAndAdductGoWithThePrecursor) {
  // What a run that knows formulas hands over: each row of the parent carries them.
  auto l = list();
  for (auto& r : l.rows)
    if (r.molecule.isParent()) {
      r.formula = "C24H28N2O5";
      r.adduct = "[M+H]+";
    }
  const auto read_ = read(orvalis::TransitionsAsSkyline(l));
  EXPECT_EQ(read_.header.at(2), "Precursor Formula");
  EXPECT_EQ(read_.header.at(3), "Precursor Adduct");
  EXPECT_EQ(read_.rows.at(0).at("Precursor Formula"), "C24H28N2O5");
  EXPECT_EQ(read_.rows.at(0).at("Precursor Adduct"), "[M+H]+");
}

TEST_F(SkylineListTest, ANegativeModeGivesMagnitudesAndAZeroNoValue) {
  // A negative starter's CE limits and DP: Skyline refuses "-25" and "-80", and a 0.
  writeTransformations({row("1", "O", "15.995", "oxidation")});
  prefs->FragmentCE(0, -25);
  prefs->FragmentCE(1, 0);
  orvalis::GenerationOptions negative;
  negative.charge = -1;
  negative.productCharge = -1;
  const auto describe = [&](double dp) {
    const auto planned = plannedWith(negative);
    return orvalis::DescribeTransitions(planned, orvalis::MethodPlan::ofRun(planned, *prefs), *prefs, dp);
  };
  const auto l = read(orvalis::TransitionsAsSkyline(describe(-80)));
  ASSERT_EQ(l.rows.size(), 6u);
  for (const auto& r : l.rows) {
    EXPECT_EQ(r.at("Precursor Charge"), "-1");
    EXPECT_EQ(r.at("Explicit Declustering Potential"), "80");
    EXPECT_EQ(r.at("Explicit Collision Energy"), r.at("Product Name").find("fragment 1") == 0 ? "25" : "")
        << r.at("Product Name");
  }
  // A DP of 0 is none: no column of empty cells.
  const auto zero = read(orvalis::TransitionsAsSkyline(describe(0)));
  EXPECT_EQ(std::count(zero.header.begin(), zero.header.end(), "Explicit Declustering Potential"), 0);
}

TEST_F(SkylineListTest, TheReaderCatchesWhatSkylineRefuses) {
  // The reader must fail the faults it is there for, or its silence proves nothing.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"unknown header", "Molecule List Name,Precursor Name,Precursor m/z,Precursor Charge,Q3\nD,D,1,1,2\n"},
      {"decimal comma", "Precursor Name,Precursor m/z,Precursor Charge,Product m/z,Product Charge\nD,\"445,2\",1,200,1\n"},
      {"one name, two m/z",
       "Precursor Name,Precursor m/z,Precursor Charge,Product m/z,Product Charge\nD,445.2,1,200,1\nD,461.2,1,200,1\n"},
      {"zero charge", "Precursor Name,Precursor m/z,Precursor Charge,Product m/z,Product Charge\nD,445.2,0,200,1\n"},
      {"product without charge", "Precursor Name,Precursor m/z,Precursor Charge,Product m/z\nD,445.2,1,200\n"},
      {"negative CE", "Precursor Name,Precursor m/z,Precursor Charge,Product m/z,Product Charge,Explicit Collision Energy\nD,445.2,-1,200,-1,-15\n"},
      {"zero DP", "Precursor Name,Precursor m/z,Precursor Charge,Product m/z,Product Charge,Explicit Declustering Potential\nD,445.2,1,200,1,0\n"},
      {"quoted line end", "Precursor Name,Precursor m/z,Precursor Charge,Product m/z,Product Charge\n\"D\nE\",445.2,1,200,1\n"},
      {"adduct against charge",
       "Precursor Name,Precursor Adduct,Precursor m/z,Precursor Charge,Product m/z,Product Charge\nD,[M+2H]2+,445.2,1,200,1\n"},
  };
  for (const auto& [what, csv] : cases) EXPECT_FALSE(test::readSkylineList(csv).problems.empty()) << what;
}

TEST(CsvFieldTest, QuotesOnlyWhatNeedsIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"}, {"", ""}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines, \"q\"\r", "\"two lines, \"\"q\"\" \""}};  // Skyline ends a record at any line end
  for (const auto& [in, out] : cases) EXPECT_EQ(orvalis::CsvField(in), out) << in;
}

// Fields are checked eight bytes at a time: a comma or a quote at every place of the first words
// and of the tail is quoted.
TEST(CsvFieldTest, QuotesAtEveryPlace) {
  for (const char c : {',', '"'}) {
    for (std::size_t at = 0; at < 19; ++at) {
      std::string in(19, 'a');
      in[at] = c;
      const std::string inner = c == '"' ? std::string(at, 'a') + "\"\"" + std::string(18 - at, 'a') : in;
      EXPECT_EQ(orvalis::CsvField(in), "\"" + inner + "\"") << c << " at " << at;
    }
  }
}

}  // namespace
