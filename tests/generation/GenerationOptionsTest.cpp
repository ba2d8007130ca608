// What orvalis-mrm's options add to the generation: charges, conjugate losses, predicted CEs,
// metabolite formulas and molecules kept together in one method (the exports' columns: in
// tests/export/ChemistryColumnsTest.cpp).

#include "generation/GenerationOptions.h"

#include <gtest/gtest.h>

#include <array>

#include "GenerationFixture.h"
#include "generation/MVelmoraProcessing.h"
#include "generation/TransitionListBuilder.h"
#include "platform/Error.h"

namespace {

using orvalis::GenerationOptions;
using orvalis::MVelmoraProcessing;
using orvalis::TransitionSource;

struct Pair {
  double q1, q3, ce;
  bool operator==(const Pair&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pair& p) { return out << "{" << p.q1 << ", " << p.q3 << ", " << p.ce << "}"; }

class OptionsTest : public gentest::GenerationFixture {
 protected:
  /// A transformations row in use: count, formula, offset, name.
  static std::vector<std::string> row(const std::string& count, const std::string& formula, const std::string& offset,
                                      const std::string& name) {
    return {"1", "1", count, formula, offset, name};
  }

  orvalis::PlannedTransitions built(const GenerationOptions& options) { return planned(options); }

  static std::vector<Pair> pairs(const orvalis::PlannedTransitions& p) {
    std::vector<Pair> out;
    for (const auto& t : p.transitions) out.push_back({t.Q1, t.Q3, t.CE});
    return out;
  }

  static std::string failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const platform::Error& e) {
      return e.description();
    }
    return "<no failure>";
  }
};

TEST_F(OptionsTest, ChargesDivideTheOffsetsOnTheirOwnScale) {
  writeTransformations({row("1", "O", "16.000", "oxidation")});
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 20);
  const struct {
    int charge, productCharge;
    std::vector<Pair> expected;
  } cases[] = {
      {1, 1, {{300, 100, 20}, {316, 116, 20}, {316, 100, 20}}},  // today's arithmetic
      {2, 1, {{300, 100, 20}, {308, 116, 20}, {308, 100, 20}}},  // precursor 2+, fragment 1+
      {2, 2, {{300, 100, 20}, {308, 108, 20}, {308, 100, 20}}},
      {-2, -1, {{300, 100, 20}, {308, 116, 20}, {308, 100, 20}}},  // negative: by |z|
      {-4, -2, {{300, 100, 20}, {304, 108, 20}, {304, 100, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.charge << "/" << c.productCharge);
    GenerationOptions o;
    o.charge = c.charge;
    o.productCharge = c.productCharge;
    const auto p = built(o);
    EXPECT_EQ(pairs(p), c.expected);
  }
}

TEST_F(OptionsTest, ConjugateLossForEachConjugateAfterTheList) {
  writeTransformations({row("1", "C6H8O6", "176.032", "glucuronidation"), row("-1", "CH2", "-14.016", "demethylation"),
                        row("1", "SO3", "79.957", "sulfonation")});
  prefs->FragmentMass(0, 250);
  prefs->FragmentCE(0, 18);
  prefs->FragmentMass(1, 214);
  prefs->FragmentCE(1, 32);
  prefs->IncludeCommonFragments(false);
  GenerationOptions o;
  o.conjugateLoss = true;
  o.charge = 2;  // the loss keeps the precursor's charge: Q3 is the parent's own m/z
  const auto p = built(o);
  const auto& list = p.transitions;
  // Per fragment the parent's and three neutral losses, then the two losses of a conjugate.
  ASSERT_EQ(list.size(), 2u * 4 + 2);
  EXPECT_EQ(pairs(p)[8], (Pair{300 + 176.032 / 2, 300, 18}));  // first fragment's CE
  EXPECT_EQ(pairs(p)[9], (Pair{300 + 79.957 / 2, 300, 18}));
  EXPECT_EQ(p.origins[8].source, TransitionSource::ConjugateLoss);
  EXPECT_EQ(p.origins[9].offsetIndex, 2);
  EXPECT_EQ(p.origins[9].fragmentSlot, -1);

  // A first fragment at the parent's own m/z already gives metabolite -> parent: the loss repeats it.
  prefs->FragmentMass(0, 300);
  prefs->IncludeCommonFragments(true);
  o.charge = 1;
  EXPECT_EQ(built(o).transitions.size(), built(GenerationOptions{}).transitions.size());
  // IDA runs offer precursors only.
  prefs->BuildInclusionList(true);
  EXPECT_EQ(built(o).transitions.size(), built(GenerationOptions{}).transitions.size());
}

// Carbamazepine's conjugates lose their own part: the N-glucuronide to the parent, the
// glucuronide of the hydroxy metabolite to the hydroxy metabolite (never to the parent), the
// glutathione adduct of the epoxide pyroglutamate and its whole glutathione; the epoxide, which
// holds no conjugate, has no loss. With the formula the m/z are exact, without it the table's.
TEST_F(OptionsTest, ConjugatesLoseTheirOwnPartToTheirAglycone) {
  writeTransformations({row("1", "O", "15.995", "epoxidation"), row("1", "C6H8O6", "176.032", "N-glucuronidation"),
                        row("1", "C6O6H8O", "192.027", "hydroxy glucuronide"),
                        row("1", "C10H17N3O7S", "323.079", "glutathione adduct")});
  prefs->FragmentMass(0, 194.0964);
  prefs->FragmentCE(0, 25);
  prefs->IncludeCommonNL(false);
  prefs->IncludeCommonFragments(false);
  const auto lossesOf = [](const orvalis::PlannedTransitions& p) {
    std::vector<std::pair<int32_t, std::array<double, 2>>> out;
    for (std::size_t i = 0; i < p.transitions.size(); ++i)
      if (p.origins[i].source == TransitionSource::ConjugateLoss)
        out.push_back({p.origins[i].offsetIndex, {p.transitions[i].Q1, p.transitions[i].Q3}});
    return out;
  };
  GenerationOptions o;
  o.conjugateLoss = true;
  struct Case {
    bool formula;
    double parent, hydroxy, glucuronide, hydroxyGlucuronide, adduct;
  };
  // [M+H]+ of C15H12N2O, C15H12N2O2, C21H20N2O7, C21H20N2O8, C25H29N5O8S; the table's sums.
  const Case cases[] = {{true, 237.10224, 253.09715, 413.13433, 429.12925, 560.18096},
                        {false, 237.102, 237.102 + 15.99491, 237.102 + 176.032, 237.102 + 192.027, 237.102 + 323.079}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    o.parentFormula = c.formula ? chemistry::MoleculeFormula::parse("C15H12N2O") : std::nullopt;
    o.adduct = c.formula ? chemistry::Adduct::parse("[M+H]+") : std::nullopt;
    prefs->ParentMass(c.parent);
    const auto p = built(o);
    const auto losses = lossesOf(p);
    ASSERT_EQ(losses.size(), 4u);
    EXPECT_EQ(losses[0].first, 1);
    EXPECT_NEAR(losses[0].second[0], c.glucuronide, 1e-5);
    EXPECT_EQ(losses[0].second[1], c.parent);
    EXPECT_EQ(losses[1].first, 2);
    EXPECT_NEAR(losses[1].second[0], c.hydroxyGlucuronide, 1e-5);
    EXPECT_NEAR(losses[1].second[1], c.hydroxy, 1e-5);  // 253.097, not 237.102
    EXPECT_EQ(losses[2].first, 3);
    EXPECT_NEAR(losses[2].second[0], c.adduct, 1e-5);
    EXPECT_NEAR(losses[2].second[1], c.adduct - 129.04259, 1e-5);
    EXPECT_NEAR(losses[3].second[1], c.hydroxy, 1e-5);  // the whole glutathione falls from the epoxide's adduct
    EXPECT_EQ(p.conjugateProducts,
              (std::vector<std::string>{"parent", "parent + O", "precursor - C5H7NO3", "parent + O"}));
  }
}

TEST_F(OptionsTest, PredictedCeWhereTheFragmentHasNoneOrEverywhere) {
  writeTransformations({row("1", "C6H8O6", "16.000", "glucuronidation")});  // a conjugate: it has a loss
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 0);  // given without a CE
  prefs->FragmentMass(1, 150);
  prefs->FragmentCE(1, 30);
  prefs->IncludeCommonNL(false);
  GenerationOptions o;
  o.cePredict = chemistry::CollisionEnergyEquation(0.05, 2.04);
  o.ceMissing[0] = true;
  o.conjugateLoss = true;
  // 0.05 x 300 + 2.04 = 17.04 -> 17.0; 0.05 x 316 + 2.04 = 17.84 -> 17.8.
  EXPECT_EQ(pairs(built(o)), (std::vector<Pair>{{300, 100, 17.0}, {316, 100, 17.8}, {300, 150, 30}, {316, 150, 30}, {316, 300, 17.8}}));
  o.cePredictAll = true;
  EXPECT_EQ(pairs(built(o)), (std::vector<Pair>{{300, 100, 17.0}, {316, 100, 17.8}, {300, 150, 17.0}, {316, 150, 17.8}, {316, 300, 17.8}}));

  // A predicted CE meets the instrument's limits like any other: 0.4 x 316 + 5 = 131.4 > 130.
  o.cePredict = chemistry::CollisionEnergyEquation(0.4, 5);
  auto run = std::make_unique<MVelmoraProcessing>(prefs);
  run->SetOptions(o);
  EXPECT_EQ(failure([&] { run->GetAndProcess(); }), ":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0.");
  EXPECT_EQ(app->service->disk.saves.size(), 0u);
}

TEST_F(OptionsTest, MetaboliteFormulasFromTheTransformationRows) {
  writeTransformations({row("1", "O", "15.995", "oxidation"), row("1", "C6O6H8", "176.032", "glucuronidation"),
                        row("-1", "CH2", "-14.016", "demethylation"), row("1", "C6O6H8+O", "192.027", "gluc - oxidation"),
                        row("2", "O", "31.990", "di-oxidation")});
  prefs->FragmentMass(0, 250.0185);
  prefs->FragmentCE(0, 18);
  GenerationOptions o;
  o.parentFormula = chemistry::MoleculeFormula::parse("C14H11Cl2NO2");
  o.adduct = chemistry::Adduct::parse("[M+H]+");
  const auto p = built(o);
  std::vector<std::string> texts;
  for (const auto& f : p.formulas) texts.push_back(f.text());
  EXPECT_EQ(texts, (std::vector<std::string>{"C14H11Cl2NO3", "C20H19Cl2NO8", "C13H9Cl2NO2", "C20H19Cl2NO9", "C14H11Cl2NO4"}));
}

// The saved methods hold the formula's exact m/z of each metabolite: diclofenac's 4'-hydroxy and
// acyl glucuronide as [M-H]- ions of charge 1 and their [M-2H]2- ions, against the rounded offsets.
TEST_F(OptionsTest, SavedMethodsTakeTheExactMzOfEachFormula) {
  writeTransformations({row("1", "O", "15.995", "hydroxylation"), row("1", "C6H8O6", "176.032", "glucuronidation")});
  prefs->FragmentMass(0, 250.0185);
  prefs->FragmentCE(0, 18);
  prefs->IncludeCommonNL(false);
  for (const char* notation : {"[M-H]-", "[M-2H]2-"}) {
    SCOPED_TRACE(notation);
    GenerationOptions o;
    o.parentFormula = chemistry::MoleculeFormula::parse("C14H11Cl2NO2");
    o.adduct = chemistry::Adduct::parse(notation);
    o.charge = o.adduct->charge();
    o.productCharge = -1;
    const auto mzOf = [&o](const char* formula) {
      return o.adduct->mz(*o.adduct->ionFormula(*chemistry::MoleculeFormula::parse(formula)));
    };
    prefs->ParentMass(mzOf("C14H11Cl2NO2"));
    app->service->disk = {};
    auto run = std::make_unique<MVelmoraProcessing>(prefs);
    run->SetOptions(o);
    run->GetAndProcess();
    ASSERT_EQ(app->service->disk.saves.size(), 1u);
    const auto& ranges = app->service->disk.saves[0].second.ranges;
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_NEAR(ranges[1].q1, mzOf("C14H11Cl2NO3"), 0.05e-3);
    EXPECT_NEAR(ranges[2].q1, mzOf("C20H19Cl2NO8"), 0.05e-3);
  }
}

TEST_F(OptionsTest, MetaboliteFormulasAreRefusedBelowZeroAtoms) {
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 20);
  GenerationOptions o;
  const struct {
    const char* parent;
    const char* adduct;
    std::vector<std::string> line;
    const char* says;
  } cases[] = {
      {"H2O", "[M+H]+", row("-1", "CH2", "-14.016", "demethylation"),
       "Metabolite \"demethylation\": its formula (H2O with -1 x CH2) would hold -1 C."},
      {"CH2Cl2", "[M-H]-", row("-1", "H2", "-2.016", "dehydrogenation"),
       "Metabolite \"dehydrogenation\": its formula CCl2 has too few atoms for the adduct [M-H]-."},
      {"C6H6", "[M+H]+", row("1", "Xq", "10.000", "odd"), "Metabolite \"odd\": its formula \"Xq\" is not a formula."},
      {"C6H6", "[M+H]+", row("one", "O", "15.995", ""), "Metabolite \"offset 15.995\": its count \"one\" is not a number."},
      {"C6H6", "[M+H]+", row("1e9", "O", "15.995", "many"), "Metabolite \"many\": its count \"1e9\" lies beyond 16 bits."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    writeTransformations({c.line});
    o.parentFormula = chemistry::MoleculeFormula::parse(c.parent);
    o.adduct = chemistry::Adduct::parse(c.adduct);
    EXPECT_EQ(failure([&] { built(o); }), c.says);
    // The same refusal reaches a run, behind the run's prefix.
    auto run = std::make_unique<MVelmoraProcessing>(prefs);
    run->SetOptions(o);
    EXPECT_EQ(failure([&] { run->GetAndProcess(); }), std::string(orvalis::kGetAndProcessPrefix) + c.says);
  }
  EXPECT_TRUE(app->service->disk.saves.empty());
}

TEST_F(OptionsTest, MoleculesKeptTogetherFirstFit) {
  // Two fragments, two metabolites, both include flags: the parent has 2 transitions, each
  // metabolite 4, spread over the list in fragment order.
  writeTransformations({row("1", "O", "16.000", "oxidation"), row("1", "O2", "32.000", "di-oxidation")});
  prefs->FragmentMass(0, 100);
  prefs->FragmentCE(0, 20);
  prefs->FragmentMass(1, 150);
  prefs->FragmentCE(1, 30);
  GenerationOptions o;
  o.keepMoleculesTogether = true;
  const struct {
    int max;
    std::vector<std::vector<int>> methods;  ///< list indexes of each method
  } cases[] = {
      // The parent and the oxidation share the first method (2 + 4 = 6); list order within it.
      {6, {{0, 1, 2, 5, 6, 7}, {3, 4, 8, 9}}},
      // The parent leaves 3: the oxidation (4) opens a method, so does the di-oxidation.
      {5, {{0, 5}, {1, 2, 6, 7}, {3, 4, 8, 9}}},
      {10, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    prefs->MaxMRM(c.max);
    app->service->disk = {};
    auto p = std::make_unique<MVelmoraProcessing>(prefs);
    p->SetOptions(o);
    p->GetAndProcess();
    ASSERT_EQ(app->service->disk.saves.size(), c.methods.size());
    EXPECT_EQ(p->PlannedMethodPaths().size(), c.methods.size());
    const auto methodOf = p->Plan().methodOfEach();
    for (std::size_t j = 0; j < c.methods.size(); ++j) {
      const auto& [path, saved] = app->service->disk.saves[j];
      EXPECT_EQ(path, p->PlannedMethodPaths()[j]);
      ASSERT_EQ(saved.ranges.size(), c.methods[j].size());
      for (std::size_t i = 0; i < saved.ranges.size(); ++i) {
        const auto index = static_cast<std::size_t>(c.methods[j][i]);
        const auto& t = p->Planned().transitions[index];
        EXPECT_EQ(saved.ranges[i].q1, t.Q1);
        EXPECT_EQ(saved.ranges[i].q3, t.Q3);
        EXPECT_EQ(methodOf[index], static_cast<int32_t>(j));
      }
    }
  }
  prefs->MaxMRM(3);
  auto p = std::make_unique<MVelmoraProcessing>(prefs);
  p->SetOptions(o);
  EXPECT_EQ(failure([&] { p->GetAndProcess(); }),
            std::string(orvalis::kGetAndProcessPrefix) +
                "Metabolite \"oxidation\" has 4 transitions, more than one method holds (Maximum MRMs: 3), so they "
                "cannot be kept together.");
}

TEST(MethodPlanTest, FirstFitOverManyMolecules) {
  // Molecules of sizes 5, 3, 4, 1, 2, 5 into methods of 6: first-fit gives [5 1] [3 2] [4] [5].
  std::vector<orvalis::TransitionOrigin> origins;
  const int sizes[] = {5, 3, 4, 1, 2, 5};
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < sizes[k]; ++i) origins.push_back({TransitionSource::CommonFragment, k, 0});
  const auto plan = orvalis::MethodPlan::keepingMolecules(origins, 6, [](int32_t) { return std::string("m"); });
  ASSERT_EQ(plan.methods(), 4u);
  const std::vector<std::size_t> counts = {plan.count(0), plan.count(1), plan.count(2), plan.count(3)};
  EXPECT_EQ(counts, (std::vector<std::size_t>{6, 5, 4, 5}));
  EXPECT_EQ(plan.index(0, 5), 12u);  // the 1-molecule (list index 12) joins the first method
  EXPECT_EQ(plan.index(1, 3), 13u);  // the 2-molecule joins the second
  const auto methodOf = plan.methodOfEach();
  EXPECT_EQ(methodOf.size(), origins.size());
  EXPECT_EQ(methodOf[19], 3);
}

}  // namespace
