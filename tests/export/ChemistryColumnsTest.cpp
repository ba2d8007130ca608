// What the exports carry of orvalis-mrm's options: formulas and adducts, charges, the conjugate
// losses, and the methods of molecules kept together; and nothing new without them.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "export/OpenMsTsv.h"
#include "export/SkylineList.h"
#include "export/TransitionTable.h"

namespace {

using orvalis::GenerationOptions;

class ChemistryColumnsTest : public exporttest::ExportFixture {
 protected:
  orvalis::TransitionList listWith(const GenerationOptions& options) {
    const auto run = plannedWith(options);
    const auto plan = orvalis::MethodPlan::ofRun(run, *prefs);
    planned = orvalis::PlannedMethods(run, plan, *prefs);
    return orvalis::DescribeTransitions(run, plan, *prefs);
  }
  static std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

  std::vector<std::pair<std::string, int32_t>> planned;
};

TEST_F(ChemistryColumnsTest, WithoutOptionsNothingNew) {
  writeExampleTable();
  const auto list = listWith(GenerationOptions{});
  for (const auto& r : list.rows) {
    EXPECT_FALSE(r.formula || r.adduct || r.charge || r.productCharge) << r.id;
  }
  EXPECT_EQ(firstLine(orvalis::TransitionsAsTsv(list)), "Method\tQ1\tQ3\tCE\tSource\tTransformation\tProduct");
}

TEST_F(ChemistryColumnsTest, FormulasAndAdductsOfEveryMolecule) {
  writeExampleTable();
  GenerationOptions o;
  o.parentFormula = chemistry::MoleculeFormula::parse("C14H11Cl2NO2");
  o.adduct = chemistry::Adduct::parse("[M+H]+");
  const auto list = listWith(o);
  ASSERT_GE(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0].formula, "C14H11Cl2NO2");
  EXPECT_EQ(list.rows[1].formula, "C14H11Cl2NO3");  // + oxidation
  for (const auto& r : list.rows) EXPECT_EQ(r.adduct, "[M+H]+") << r.id;
  for (const auto& r : list.rows) {
    if (r.molecule.transformation != "glucuronidation") continue;
    EXPECT_EQ(r.formula, "C20H19Cl2NO8") << r.id;
  }

  EXPECT_EQ(firstLine(orvalis::TransitionsAsTsv(list)),
            "Method\tQ1\tQ3\tCE\tSource\tTransformation\tProduct\tFormula\tAdduct\tCharge\tProduct Charge");
  const std::string skyline = orvalis::TransitionsAsSkyline(list);
  EXPECT_NE(firstLine(skyline).find("Precursor Formula,Precursor Adduct"), std::string::npos) << firstLine(skyline);
  EXPECT_NE(skyline.find("C20H19Cl2NO8,[M+H]+"), std::string::npos);
  const std::string openms = orvalis::TransitionsAsOpenMs(list);
  EXPECT_NE(firstLine(openms).find("SumFormula\tAdducts"), std::string::npos) << firstLine(openms);
}

TEST_F(ChemistryColumnsTest, NegativeChargesAndTheConjugateLoss) {
  writeTransformations({row("1", "C6H8O6", "176.032", "glucuronidation")});
  GenerationOptions o;
  o.charge = -2;
  o.productCharge = -1;
  o.polarity = host::Polarity::Negative;
  o.conjugateLoss = true;
  const auto list = listWith(o);
  ASSERT_FALSE(list.rows.empty());
  const auto& loss = list.rows.back();
  EXPECT_EQ(loss.origin.source, orvalis::TransitionSource::ConjugateLoss);
  EXPECT_EQ(loss.productName, "parent");
  EXPECT_EQ(loss.note.rfind("conjugate loss; glucuronidation", 0), 0u) << loss.note;
  EXPECT_EQ(loss.precursorCharge(), -2);
  EXPECT_EQ(loss.fragmentCharge(), -2);  // the parent keeps the precursor's charge
  EXPECT_EQ(list.rows[0].fragmentCharge(), -1);
  const std::string tsv = orvalis::TransitionsAsTsv(list);
  EXPECT_NE(tsv.find("\tconjugate loss\tglucuronidation\tparent\t-2\t-2\n"), std::string::npos) << tsv;
  EXPECT_NE(orvalis::TransitionsAsSkyline(list).find(",-2,fragment 1,"), std::string::npos);
}

// With the parent's formula every precursor m/z is its formula's exact m/z, not the parent's plus
// the table's rounded offset (0.09 mDa off for the epoxide and the glucuronide), and the shifted
// products gain the change's exact mass; each delimited export agrees with its formula column.
TEST_F(ChemistryColumnsTest, PrecursorsTakeTheExactMzOfTheirFormula) {
  // Carbamazepine: the epoxide, the di-oxidation, the N-glucuronide and the hydroxy glucuronide
  // (two steps in one formula).
  writeTransformations({row("1", "O", "15.995", "epoxidation"), row("2", "O", "31.990", "di-oxidation"),
                        row("1", "C6H8O6", "176.032", "glucuronidation"),
                        row("1", "C6O6H8O", "192.027", "hydroxy glucuronide")});
  GenerationOptions o;
  o.parentFormula = chemistry::MoleculeFormula::parse("C15H12N2O");
  o.adduct = chemistry::Adduct::parse("[M+H]+");
  const auto mzOf = [&o](const std::string& formula) {
    return o.adduct->mz(*o.adduct->ionFormula(*chemistry::MoleculeFormula::parse(formula)));
  };
  prefs->ParentMass(mzOf("C15H12N2O"));  // 237.1022, as --parent-formula gives it
  constexpr double kAgreement = 0.05e-3;
  const auto list = listWith(o);
  ASSERT_EQ(list.rows.size(), 2u * 9);
  for (const auto& r : list.rows) {
    ASSERT_TRUE(r.formula) << r.id;
    EXPECT_NEAR(r.transition.Q1, mzOf(*r.formula), kAgreement) << r.id;
  }
  EXPECT_NEAR(list.rows[5].transition.Q1, 413.1343, 1e-4) << list.rows[5].id;  // the glucuronide's [M+H]+
  EXPECT_NEAR(list.rows[5].transition.Q3, 285.1 + 176.03209, 1e-5) << list.rows[5].id;

  // The columns by their header names; no field here holds the delimiter.
  const auto check = [&](const std::string& text, char delimiter, const std::string& mzColumn,
                         const std::string& formulaColumn) {
    SCOPED_TRACE(mzColumn);
    std::istringstream lines(text);
    std::string line;
    const auto fields = [delimiter](const std::string& l) {
      std::vector<std::string> out(1);
      for (const char c : l) {
        if (c == delimiter)
          out.emplace_back();
        else
          out.back() += c;
      }
      return out;
    };
    std::getline(lines, line);
    const auto header = fields(line);
    const auto column = [&header](const std::string& name) {
      return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t mz = column(mzColumn), formula = column(formulaColumn);
    ASSERT_LT(mz, header.size());
    ASSERT_LT(formula, header.size());
    int rows = 0;
    while (std::getline(lines, line)) {
      if (line.empty()) continue;
      const auto f = fields(line);
      ASSERT_GT(f.size(), std::max(mz, formula)) << line;
      EXPECT_NEAR(std::stod(f[mz]), mzOf(f[formula]), kAgreement) << line;
      ++rows;
    }
    EXPECT_EQ(rows, static_cast<int>(list.rows.size()));
  };
  check(orvalis::TransitionsAsTsv(list), '\t', "Q1", "Formula");
  check(orvalis::TransitionsAsOpenMs(list), '\t', "PrecursorMz", "SumFormula");
  check(orvalis::TransitionsAsSkyline(list), ',', "Precursor m/z", "Precursor Formula");
}

// The product judge's reason reaches the Source column of the rows of its fragment.
TEST_F(ChemistryColumnsTest, ProductJudgementsNameTheirReasonInTheSource) {
  writeTransformations({row("1", "C6H8O6", "176.032", "glucuronidation")});
  GenerationOptions o;
  o.productJudge = [](double, const std::string&, const std::string&, const std::string&, int32_t, double) {
    return orvalis::ProductJudgement{true, false, "fragment 1 keeps no acid"};
  };
  const std::string tsv = orvalis::TransitionsAsTsv(listWith(o));
  EXPECT_NE(tsv.find("\tcommon fragment: fragment 1 keeps no acid\tglucuronidation\tfragment 1\n"), std::string::npos)
      << tsv;
  EXPECT_EQ(tsv.find("neutral loss"), std::string::npos) << tsv;
}

TEST_F(ChemistryColumnsTest, MethodsOfMoleculesKeptTogether) {
  writeExampleTable();  // the parent 2 transitions, each metabolite 4
  prefs->MaxMRM(6);
  GenerationOptions o;
  o.keepMoleculesTogether = true;
  const auto list = listWith(o);
  ASSERT_EQ(planned.size(), 3u);  // parent + oxidation, di-oxidation, glucuronidation
  EXPECT_EQ(planned[0], (std::pair<std::string, int32_t>{"Drug.dam", 6}));
  EXPECT_EQ(planned[2], (std::pair<std::string, int32_t>{"Drug 3.dam", 4}));
  for (const auto& r : list.rows) {
    const std::string& t = r.molecule.transformation;
    const std::string expected = t.empty() || r.molecule.offsetIndex == 0 ? "Drug.dam"
                                 : r.molecule.offsetIndex == 1            ? "Drug 2.dam"
                                                                          : "Drug 3.dam";
    EXPECT_EQ(r.method, expected) << r.id;
  }
}

// The dry run's table, written row by row from the run, is the list's table byte for byte, with
// and without the optional columns, reasons, a molecule plan and in IDA mode.
TEST_F(ChemistryColumnsTest, TheStreamedTableIsTheListsTable) {
  writeTransformations({row("1", "O", "15.995", "oxidation"), row("2", "O", "31.990", "oxidation"),
                        row("1", "C6H8O6", "176.032", "glucuronidation"), row("-1", "CH2", "-14.01565", ""),
                        row("1", "H2", "2.0156500638", "hydrogenation")});
  GenerationOptions chemistry;
  chemistry.parentFormula = chemistry::MoleculeFormula::parse("C14H11Cl2NO2");
  chemistry.adduct = chemistry::Adduct::parse("[M+2H]2+");
  chemistry.charge = 2;
  chemistry.conjugateLoss = true;
  chemistry.cePredict = chemistry::CollisionEnergyEquation(0.0371, 3.3);
  chemistry.ceMissing.fill(true);
  GenerationOptions together;
  together.keepMoleculesTogether = true;
  together.offsetJudge = [](double offset, const std::string&, const std::string&, const std::string&) {
    return orvalis::OffsetJudgement{offset > 0, offset > 20 ? "at the acid" : ""};
  };
  prefs->MaxMRM(4);
  for (const bool ida : {false, true}) {
    for (const GenerationOptions& o : {GenerationOptions{}, chemistry, together}) {
      prefs->BuildInclusionList(ida);
      const auto run = plannedWith(o);
      const auto plan = orvalis::MethodPlan::ofRun(run, *prefs);
      std::ostringstream streamed;
      orvalis::WriteTransitionsTsv(run, plan, *prefs, streamed);
      const std::string whole = orvalis::TransitionsAsTsv(orvalis::DescribeTransitions(run, plan, *prefs));
      EXPECT_GT(whole.size(), firstLine(whole).size() + 1);
      EXPECT_EQ(streamed.str(), whole) << "ida " << ida;
    }
  }
}

}  // namespace
