// The transition list of a run: its order and origins, the include flags, the judges, and the
// first-wins de-duplication of (Q1, Q3) pairs.

#include "generation/TransitionListBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <limits>
#include <random>
#include <set>

#include "GenerationFixture.h"

namespace {

using orvalis::OffsetRow;
using orvalis::Transition;
using orvalis::TransitionSource;

class ListBuilderTest : public gentest::GenerationFixture {};

TEST_F(ListBuilderTest, MissingTransformationsFileGivesNoOffsets) {
  EXPECT_EQ(readOffsets().size(), 0u);
  prefs->FragmentMass(0, 100);
  prefs->FragmentMass(2, 80);
  prefs->FragmentMass(4, -5);  // only an exact 0 marks an empty slot
  const auto p = planned();
  ASSERT_EQ(p.transitions.size(), 3u);
  EXPECT_EQ(p.transitions[1].Q3, 80);
  EXPECT_EQ(p.transitions[2].Q3, -5);
}

TEST_F(ListBuilderTest, MrmListOrderAndOrigins) {
  writeTransformations({used("16.000", "Oxidation"), used("-14.000", "Demethylation")});
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 20);
  prefs->FragmentMass(1, 0);  // an empty slot between two fragments
  prefs->FragmentMass(2, 150);
  prefs->FragmentCE(2, 30);
  prefs->FragmentMass(3, 100);  // same mass again: its CE loses
  prefs->FragmentCE(3, 99);
  const auto p = planned();
  const std::vector<std::array<double, 3>> expected = {
      {300, 100, 20}, {316, 116, 20}, {316, 100, 20}, {286, 86, 20}, {286, 100, 20},
      {300, 150, 30}, {316, 166, 30}, {316, 150, 30}, {286, 136, 30}, {286, 150, 30},
  };
  ASSERT_EQ(p.transitions.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.transitions[i].Q1, expected[i][0]);
    EXPECT_EQ(p.transitions[i].Q3, expected[i][1]);
    EXPECT_EQ(p.transitions[i].CE, expected[i][2]);
  }
  EXPECT_EQ(fieldOf(p.offsets, &OffsetRow::name), (std::vector<std::string>{"Oxidation", "Demethylation"}));
  EXPECT_EQ(p.origins[0].source, TransitionSource::Parent);
  EXPECT_EQ(p.origins[3].source, TransitionSource::CommonNeutralLoss);
  EXPECT_EQ(p.origins[3].offsetIndex, 1);
  EXPECT_EQ(p.origins[9].source, TransitionSource::CommonFragment);
  EXPECT_EQ(p.origins[9].fragmentSlot, 2);
}

// A judge sees each stored offset with its line's fields once; an MRM run drops the shifted
// product it refuses, an IDA run keeps it (the inclusion list needs the metabolite's Q1 anyway).
TEST_F(ListBuilderTest, JudgeDropsShiftedProductsInMrmRunsOnly) {
  writeTransformations({used("176.000", "Gluc"), used("16.000", "Ox"), used("176.040", "repeat")});
  prefs->IncludeCommonNL(true);
  prefs->IncludeCommonFragments(true);
  std::vector<std::string> seen;
  orvalis::GenerationOptions options;
  options.offsetJudge = [&seen](double offset, const std::string& count, const std::string& formula, const std::string& name) {
    seen.push_back(name + ":" + count + ":" + formula);
    return orvalis::OffsetJudgement{offset < 100, name == "Gluc" ? "at an acid" : "fine"};
  };
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 20);
  const auto mrm = planned(options);
  EXPECT_EQ(seen, (std::vector<std::string>{"Gluc:1:O", "Ox:1:O"}));  // the repeat is no offset
  const std::vector<std::array<double, 2>> expected = {{300, 100}, {476, 100}, {316, 116}, {316, 100}};
  ASSERT_EQ(mrm.transitions.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(mrm.transitions[i].Q1, expected[i][0]) << i;
    EXPECT_EQ(mrm.transitions[i].Q3, expected[i][1]) << i;
  }
  ASSERT_EQ(mrm.offsets.size(), 2u);
  ASSERT_TRUE(mrm.offsets.rows[0].judgement && mrm.offsets.rows[1].judgement);
  EXPECT_EQ(mrm.offsets.rows[0].judgement->reason, "at an acid");

  prefs->BuildInclusionList(true);
  EXPECT_EQ(planned(options).transitions.size(), 5u);  // P, and both entries of each offset
}

TEST_F(ListBuilderTest, FlagsDecideWhichMassesAreOffered) {
  writeTransformations({used("16.000"), used("32.000")});
  struct Case {
    bool fragments, nl, ida;
    std::vector<std::pair<double, double>> expected;
  };
  const std::vector<Case> cases = {
      {true, true, true, {{300, 300}, {316, 316}, {316, 300}, {332, 332}, {332, 300}}},
      {true, false, true, {{300, 300}, {316, 300}, {332, 300}}},
      {false, true, true, {{300, 300}, {316, 316}, {332, 332}}},
      {false, false, true, {{300, 300}}},
      {false, false, false, {{300, 100}}},
      {false, true, false, {{300, 100}, {316, 116}, {332, 132}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fragments << c.nl << c.ida);
    prefs->IncludeCommonFragments(c.fragments);
    prefs->IncludeCommonNL(c.nl);
    prefs->BuildInclusionList(c.ida);
    prefs->FragmentMass(0, 100);
    std::vector<std::pair<double, double>> got;
    for (const auto& t : planned().transitions) got.emplace_back(t.Q1, t.Q3);
    EXPECT_EQ(got, c.expected);
  }
}

// The hash de-duplication must give exactly what a first-wins scan with == gives.
TEST_F(ListBuilderTest, DeduplicationEqualsPlainListScan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> pool = {0.0, -0.0, nan, 1.5, -1.5, 300.0, 300.0000000000001, 1e-300, 16.0, 0.1 + 0.2, 0.3};
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  orvalis::TransitionListBuilder p(*prefs, {});
  std::vector<Transition> reference;
  for (int i = 0; i < 5000; ++i) {
    const Transition t{pool[pick(rng)], pool[pick(rng)], static_cast<double>(i)};
    p.addTransition(t.Q1, t.Q3, t.CE);
    bool found = false;
    for (const auto& r : reference) found = found || (r.Q1 == t.Q1 && r.Q3 == t.Q3);
    if (!found) reference.push_back(t);
  }
  ASSERT_EQ(p.transitions().size(), reference.size());
  for (std::size_t i = 0; i < reference.size(); ++i) {
    EXPECT_EQ(std::bit_cast<uint64_t>(p.transitions()[i].Q1), std::bit_cast<uint64_t>(reference[i].Q1)) << i;
    EXPECT_EQ(std::bit_cast<uint64_t>(p.transitions()[i].Q3), std::bit_cast<uint64_t>(reference[i].Q3)) << i;
    EXPECT_EQ(p.transitions()[i].CE, reference[i].CE) << i;
  }
}

// Past the table's first growths: many pairs, a third of them repeats, against a set of the
// bit patterns == compares (with -0 as 0).
TEST_F(ListBuilderTest, DeduplicationEqualsASetOverManyPairs) {
  std::mt19937_64 rng(7);
  orvalis::TransitionListBuilder p(*prefs, {});
  std::set<std::pair<uint64_t, uint64_t>> seen;
  std::vector<Transition> reference;
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v == 0.0 ? 0.0 : v); };
  for (int i = 0; i < 100000; ++i) {
    const double q1 = static_cast<double>(rng() % 300) / 7, q3 = (rng() % 2 ? -1.0 : 1.0) * static_cast<double>(rng() % 200) / 3;
    p.addTransition(q1, q3, i);
    if (seen.insert({bits(q1), bits(q3)}).second) reference.push_back({q1, q3, static_cast<double>(i)});
  }
  ASSERT_EQ(p.transitions().size(), reference.size());
  for (std::size_t i = 0; i < reference.size(); ++i) {
    ASSERT_EQ(p.transitions()[i].CE, reference[i].CE) << i;
    ASSERT_EQ(p.transitions()[i].Q1, reference[i].Q1) << i;
    ASSERT_EQ(p.transitions()[i].Q3, reference[i].Q3) << i;
  }
}

// The product judge is asked once for each used row and fragment slot of an MRM run, with the
// slot and its m/z; a product is written when its kind is included and the judge keeps it. It
// decides in place of the offset judge, whose reason stays beside its own.
TEST_F(ListBuilderTest, ProductJudgeDecidesEachRowsProductsPerFragment) {
  writeTransformations({used("16.000", "Ox"), used("176.000", "Gluc")});
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 20);
  prefs->FragmentMass(2, 150);
  prefs->FragmentCE(2, 30);
  std::vector<std::string> asked;
  orvalis::GenerationOptions o;
  o.productJudge = [&asked](double offset, const std::string& count, const std::string& formula,
                            const std::string& name, int32_t slot, double fragment) {
    asked.push_back(name + ":" + count + formula + ":" + std::to_string(slot) + "@" + std::to_string(static_cast<int>(fragment)));
    orvalis::ProductJudgement j;
    if (offset > 100 && slot == 0) j = {true, false, "fragment 1 keeps no acid"};
    if (offset < 100 && slot == 2) j = {false, true, "fragment 3 holds the site"};
    return j;
  };
  o.offsetJudge = [](double, const std::string&, const std::string&, const std::string& name) {
    return orvalis::OffsetJudgement{false, name == "Gluc" ? "at an acid" : ""};
  };
  struct Case {
    bool fragments, nl;
    std::vector<std::array<double, 2>> expected;
  };
  const std::vector<Case> cases = {
      {true, true, {{300, 100}, {316, 116}, {316, 100}, {476, 100}, {300, 150}, {316, 166}, {476, 326}, {476, 150}}},
      {true, false, {{300, 100}, {316, 100}, {476, 100}, {300, 150}, {476, 150}}},
      {false, true, {{300, 100}, {316, 116}, {300, 150}, {316, 166}, {476, 326}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fragments << c.nl);
    prefs->IncludeCommonFragments(c.fragments);
    prefs->IncludeCommonNL(c.nl);
    asked.clear();
    const auto p = planned(o);
    EXPECT_EQ(asked, (std::vector<std::string>{"Ox:1O:0@100", "Gluc:1O:0@100", "Ox:1O:2@150", "Gluc:1O:2@150"}));
    std::vector<std::array<double, 2>> got;
    for (const auto& t : p.transitions) got.push_back({t.Q1, t.Q3});
    EXPECT_EQ(got, c.expected);
    for (std::size_t i = 0; i < p.transitions.size(); ++i) {
      const auto& origin = p.origins[i];
      const std::string reason = p.reasonOf(origin);
      if (origin.offsetIndex < 0) EXPECT_EQ(reason, "") << i;
      else if (origin.offsetIndex == 1 && origin.fragmentSlot == 0) EXPECT_EQ(reason, "at an acid; fragment 1 keeps no acid") << i;
      else if (origin.offsetIndex == 1) EXPECT_EQ(reason, "at an acid") << i;
      else if (origin.fragmentSlot == 2) EXPECT_EQ(reason, "fragment 3 holds the site") << i;
      else EXPECT_EQ(reason, "") << i;
    }
  }
  // An inclusion list needs every metabolite's Q1: the judge is not asked.
  prefs->BuildInclusionList(true);
  prefs->IncludeCommonFragments(true);
  asked.clear();
  EXPECT_EQ(planned(o).transitions.size(), 5u);  // P, and both entries of each row
  EXPECT_TRUE(asked.empty());
}

// A product the judge finds cannot exist is not written, and with leaveOutImpossible it is listed
// with the judge's reason, once, as the run's own impossible ones are; a kind not included is not.
TEST_F(ListBuilderTest, ProductsTheJudgeFindsImpossibleAreListedWithItsReason) {
  writeTransformations({used("-13.068", "Acid"), used("16.000", "Ox")});
  prefs->FragmentMass(0, 72.081);
  prefs->FragmentCE(0, 20);
  prefs->FragmentMass(1, 129.07);
  prefs->FragmentCE(1, 30);
  orvalis::GenerationOptions o;
  o.productJudge = [](double offset, const std::string&, const std::string&, const std::string&, int32_t slot, double) {
    orvalis::ProductJudgement j;
    if (offset < 0 && slot == 0) j = {false, false, "neither can exist", "it holds N", "no charge site is left"};
    return j;
  };
  struct Case {
    bool fragments, nl, leaveOut;
    std::vector<std::string> impossible;  ///< source, Q3, why
  };
  const std::vector<Case> cases = {
      {true, true, true, {"shifted 59.013 no charge site is left", "unchanged 72.081 it holds N"}},
      {true, false, true, {"unchanged 72.081 it holds N"}},
      {true, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fragments << c.nl << c.leaveOut);
    prefs->IncludeCommonFragments(c.fragments);
    prefs->IncludeCommonNL(c.nl);
    o.leaveOutImpossible = c.leaveOut;
    const auto p = planned(o);
    for (std::size_t i = 0; i < p.transitions.size(); ++i)
      EXPECT_FALSE(p.origins[i].offsetIndex == 0 && p.origins[i].fragmentSlot == 0) << i;
    std::vector<std::string> impossible;
    for (const auto& t : p.impossible) {
      EXPECT_EQ(t.origin.offsetIndex, 0);
      EXPECT_EQ(t.origin.fragmentSlot, 0);
      EXPECT_NEAR(t.Q1, 300 - 13.068, 1e-9);
      char q3[32];
      std::snprintf(q3, sizeof q3, "%.3f", t.Q3);
      impossible.push_back(std::string(t.origin.source == TransitionSource::CommonNeutralLoss ? "shifted " : "unchanged ") +
                           q3 + " " + t.why);
    }
    EXPECT_EQ(impossible, c.impossible);
    // The other fragment and the other row keep both products.
    std::size_t second = 0;
    for (const auto& origin : p.origins) second += origin.offsetIndex >= 0 && origin.fragmentSlot == 1 ? 1 : 0;
    EXPECT_EQ(second, 2u * ((c.fragments ? 1u : 0u) + (c.nl ? 1u : 0u)));
  }
}

// With leaveOutImpossible a metabolite's product at or below m/z 0, heavier than its precursor ion
// (charges counted) or too light to hold what the row removes is left out and listed; the
// plug-in's run (without it) writes them all.
TEST_F(ListBuilderTest, TransitionsThatCannotExistAreLeftOutAndListed) {
  writeTransformations({{"1", "1", "-1", "CH2", "-14.016", "demethylation"}, {"2", "1", "-1", "X", "-150.000", "big loss"}});
  prefs->IncludeCommonFragments(true);
  prefs->IncludeCommonNL(true);
  prefs->FragmentMass(0, 15.023);  // CH3+: less CH2 only a proton is left
  prefs->FragmentCE(0, 20);
  prefs->FragmentMass(1, 200);     // above the big loss's precursor at charge 1
  prefs->FragmentCE(1, 30);
  using Pairs = std::vector<std::array<double, 2>>;
  struct Case {
    int charge, productCharge;
    Pairs kept;
    std::vector<std::string> impossible;  ///< row index, slot, why
  };
  const std::vector<Case> cases = {
      {1, 1,
       {{300, 15.023}, {285.984, 15.023}, {150, 15.023}, {300, 200}, {285.984, 185.984}, {285.984, 200}, {150, 50}},
       {"0 0 too light to hold what the row removes", "1 0 at or below m/z 0", "1 1 above its precursor ion's mass"}},
      // The precursor carries two charges: the ion of 150 at m/z 75 still holds a fragment of 200 at charge 1.
      {2, 1,
       {{300, 15.023}, {292.992, 15.023}, {225, 15.023}, {300, 200}, {292.992, 185.984}, {292.992, 200}, {225, 50}, {225, 200}},
       {"0 0 too light to hold what the row removes", "1 0 at or below m/z 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charge);
    orvalis::GenerationOptions o;
    o.charge = c.charge;
    o.productCharge = c.productCharge;
    o.leaveOutImpossible = true;
    const auto p = planned(o);
    Pairs got;
    for (const auto& t : p.transitions) got.push_back({t.Q1, t.Q3});
    ASSERT_EQ(got.size(), c.kept.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i][0], c.kept[i][0], 1e-9) << i;
      EXPECT_NEAR(got[i][1], c.kept[i][1], 1e-9) << i;
    }
    std::vector<std::string> impossible;
    for (const auto& t : p.impossible)
      impossible.push_back(std::to_string(t.origin.offsetIndex) + " " + std::to_string(t.origin.fragmentSlot) + " " + t.why);
    EXPECT_EQ(impossible, c.impossible);
    // Without the option every transition is written, as the plug-in writes them.
    o.leaveOutImpossible = false;
    const auto all = planned(o);
    EXPECT_EQ(all.transitions.size(), c.kept.size() + c.impossible.size());
    EXPECT_TRUE(all.impossible.empty());
  }
}

}  // namespace
