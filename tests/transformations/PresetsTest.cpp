// The Phase I and Phase II preset lists.

#include "EditorFixture.h"
#include "host/FormulaMassCalculator.h"

namespace test {
namespace {

using orvalis::Column;
using orvalis::Picture;
using orvalis::TRansFrm;
using orvalis::col;

struct Expected {
  const char* count;
  const char* formula;
  std::string offset;
  const char* name;
};

const std::vector<Expected>& phaseOne() {
  static const std::vector<Expected> rows{
      {"1", "O", offset(kO), "oxidation"},
      {"2", "O", offset(2 * kO), "di-oxidation"},
      {"3", "O", offset(3 * kO), "tri-oxidation"},
      {"1", "H2O", offset(2 * kH + kO), "gain of H2O"},
      {"1", "H2", offset(2 * kH), "hydrogenation"},
      {"-1", "CH2", offset(-(kC + 2 * kH)), "demethylation"},
      {"-1", "H2", offset(-2 * kH), "dehydrogenation"},
  };
  return rows;
}

const std::vector<Expected>& phaseTwo() {
  const double gluc = 6 * kC + 6 * kO + 8 * kH;
  static const std::vector<Expected> rows{
      {"1", "SO3", offset(kS + 3 * kO), "sulfonation"},
      {"1", "CH2", offset(kC + 2 * kH), "methylation"},
      {"2", "CH2", offset(2 * (kC + 2 * kH)), "di-methylation"},
      {"1", "C6O6H8", offset(gluc), "glucuronidation"},
      {"2", "C6O6H8", offset(2 * gluc), "bis-glucuronide"},
      {"1", "C6O6H8SO3", offset(gluc + kS + 3 * kO), "gluc-sulphate"},
      {"1", "C6O6H8O", offset(gluc + kO), "gluc - oxidation"},
      {"1", "C10H15N3O6S", offset(10 * kC + 15 * kH + 3 * kN + 6 * kO + kS), "GSH"},
      {"1", "C6H10O5", offset(6 * kC + 10 * kH + 5 * kO), "glucose"},
  };
  return rows;
}

class Presets : public EditorTest {
 protected:
  void open(const std::vector<std::string>& rows) {
    writeFile(rows);
    form = std::make_unique<TRansFrm>();
    form->Load();
  }
  /// Checks rows first.. against the expected list, from grid row `first` on.
  void expectRows(const std::vector<Expected>& rows, int first) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int r = first + static_cast<int>(i);
      const auto& e = rows[i];
      EXPECT_EQ(rowTexts(*form, r), (std::vector<std::string>{std::to_string(r), "0", e.count, e.formula, e.offset, e.name}));
      const auto& use = form->grid().cell(r, col(Column::Use));
      EXPECT_EQ(use.picture, Picture::Cleared) << r;
      EXPECT_EQ(use.textColour, orvalis::kWhite) << r;
    }
  }
  std::unique_ptr<TRansFrm> form;
};

TEST_F(Presets, BothListsOnANewTableGiveTheSixteenRows) {
  form = std::make_unique<TRansFrm>();
  form->Load();  // no file: the new table with its empty row 1
  EXPECT_TRUE(form->mnuPhaseOne_Click());
  ASSERT_EQ(form->grid().dataRows(), 7);
  expectRows(phaseOne(), 1);

  EXPECT_TRUE(form->mnuPhaseOne_Click());  // every entry finds its own row
  EXPECT_EQ(form->grid().dataRows(), 7);

  // Methylation (1, +14.016) is no duplicate of demethylation (-1, -14.016).
  EXPECT_TRUE(form->mnuPhaseTwo_Click());
  ASSERT_EQ(form->grid().dataRows(), 16);
  expectRows(phaseOne(), 1);
  expectRows(phaseTwo(), 8);
  EXPECT_TRUE(kit->calls.empty());
}

TEST_F(Presets, DuplicatesGoByCountAndOffsetText) {
  open({
      "1\t1\t1\tXYZ\t" + offset(2 * kH + kO) + "\tmy water",  // blocks "gain of H2O" under another formula
      "2\t0\t2\tO\t" + offset(2 * kO) + "\tmine",              // blocks di-oxidation
      "3\t0\t\tO\t\tno count",                                  // passed over, stays
      "4\t0\t1.0\tH2\t" + offset(2 * kH) + "\tread as a number",  // blocks hydrogenation
  });
  EXPECT_TRUE(form->mnuPhaseOne_Click());
  std::vector<std::string> names;
  for (int r = 1; r < form->grid().rows(); ++r) names.push_back(form->grid().text(r, col(Column::Name)));
  EXPECT_EQ(names, (std::vector<std::string>{"my water", "mine", "no count", "read as a number", "oxidation", "tri-oxidation",
                                             "demethylation", "dehydrogenation"}));
  EXPECT_EQ(form->grid().text(8, 0), "8");
}

TEST_F(Presets, RowOneGoesWhenItsOffsetAndNameAreEmpty) {
  open({"1\t1\t2\tCH2\t\t", "2\t0\t1\tH2\t1.000\tkeep"});
  EXPECT_TRUE(form->mnuPhaseTwo_Click());
  EXPECT_EQ(form->grid().text(1, col(Column::Name)), "keep");
  EXPECT_EQ(form->grid().dataRows(), 1 + 9);
}

TEST_F(Presets, NonNumberCountStopsBothLists) {
  open({"1\t0\tabc\tO\t15.995\tbad"});
  EXPECT_FALSE(form->mnuPhaseOne_Click());
  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_EQ(kit->messages[0].text, "O is not a valid formula.");
  EXPECT_FALSE(form->mnuPhaseTwo_Click());
  EXPECT_EQ(kit->messages.size(), 1u);  // Phase II stops silently
  EXPECT_EQ(form->grid().dataRows(), 1);
}

TEST_F(Presets, FailureMidwayKeepsTheRowsAddedUnnumbered) {
  // A calculator that cannot read "H2O": Phase I stops at its fourth entry.
  class NoWater : public host::FormulaMassCalculator {
   public:
    double CalculateMass(const std::string& formula, int32_t option) override {
      return formula == "H2O" || option != 1 ? 0.0 : real->CalculateMass(formula, option);
    }
    std::shared_ptr<host::FormulaMassCalculator> real = platform::com::queryFace<host::FormulaMassCalculator>(
        platform::com::createInstance(host::kFormulaMassCalculatorProgId));
  };
  auto fake = std::make_shared<NoWater>();
  platform::com::registerClass(host::kFormulaMassCalculatorProgId, [fake] { return fake; });

  form = std::make_unique<TRansFrm>();
  form->Load();
  EXPECT_FALSE(form->mnuPhaseOne_Click());
  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_EQ(kit->messages[0].text, "H2O is not a valid formula.");
  ASSERT_EQ(form->grid().dataRows(), 4);  // the empty row 1 and three entries
  EXPECT_EQ(rowTexts(*form, 1), std::vector<std::string>(6));
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(form->grid().text(r, 0), "") << r;
  EXPECT_EQ(form->grid().text(4, col(Column::Name)), "tri-oxidation");

  kit->messages.clear();
  EXPECT_TRUE(form->mnuPhaseTwo_Click());
  EXPECT_TRUE(kit->messages.empty());
}

}  // namespace
}  // namespace test
