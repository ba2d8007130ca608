#include "export/TransitionList.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ExportFixture.h"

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
                        row("1", "C6H8O6", "176.032", ""), row("3", "O", "47.985", "tri-oxidation, dark")});
  const auto m = molecules(list());
  const std::map<int, std::pair<std::string, std::string>> expected = {
      {-1, {"Drug", "Drug"}},
      // one name, two offsets: two molecules
      {0, {"Drug + oxidation (+15.995)", "Drug_oxidation_15.995"}},
      {1, {"Drug + 2 oxidation", "Drug_2_oxidation"}},
      {2, {"Drug + oxidation (-15.995)", "Drug_oxidation_-15.995"}},
      {3, {"Drug + demethylation", "Drug_demethylation"}},
      {4, {"Drug + offset 176.032", "Drug_offset_176.032"}},
      {5, {"Drug + 3 tri-oxidation, dark", "Drug_3_tri-oxidation_dark"}},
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
      {"-x", "_-x"},                          {".x", "_.x"},             {"__", "__"},   {"Dr\xc3\xbcg", "Dr_g"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(orvalis::XmlName(in), out) << in;

  prefs->NewMethod("MS");  // the PSI-MS vocabulary's id in TraML
  EXPECT_EQ(list().rows.at(0).molecule.id, "MS_2");
}

}  // namespace
