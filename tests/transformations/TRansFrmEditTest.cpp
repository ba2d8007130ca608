// Grid editing: presses, the in-cell editor with the mass offset, and the row operations.

#include <algorithm>
#include <functional>

#include "EditorFixture.h"
#include "support/TransformationFormulaCases.h"

namespace test {
namespace {

using orvalis::Column;
using orvalis::Picture;
using orvalis::TRansFrm;
using orvalis::col;
using orvalis::kLeftButton;
using orvalis::kRightButton;

/// A view with fixed rectangles whose popup runs what the test chose from it.
class FakeView : public orvalis::TRansFrmView {
 public:
  orvalis::Rect gridRect() const override { return {100, 50, 600, 400}; }
  orvalis::Rect cellRect(int row, int column) const override { return {column * 80, row * 20, 80, 20}; }
  int editorHeight() const override { return 10; }
  void showSortPopup() override {
    ++popups;
    if (choice) choice();
  }
  int popups = 0;
  std::function<void()> choice;
};

class TRansFrmEdit : public EditorTest {
 protected:
  /// A loaded form with the given data rows.
  void open(const std::vector<std::string>& rows) {
    writeFile(rows);
    form = std::make_unique<TRansFrm>(&view);
    form->Load();
  }
  /// Types into a cell and commits with a click into the editor.
  void type(int row, Column column, const std::string& text) {
    form->MouseDown(kLeftButton, row, col(column));
    ASSERT_TRUE(form->editor().visible);
    form->editor().text = text;
    form->textEdTxt_Click();
  }
  std::vector<std::string> column(Column c) const {
    std::vector<std::string> out;
    for (int r = 1; r < form->grid().rows(); ++r) out.push_back(form->grid().text(r, col(c)));
    return out;
  }

  FakeView view;
  std::unique_ptr<TRansFrm> form;
};

TEST_F(TRansFrmEdit, CommitComputesTheMassOffset) {
  struct Case {
    const char* name;
    Column column;
    const char* typed;
    const char* count;    // the row's count before
    const char* formula;  // the row's formula before
    std::string offset;
    bool nameEmptied;
  };
  const std::vector<Case> cases{
      {"count 1", Column::GainLoss, "1", "", "O", offset(kO), false},
      {"count -1", Column::GainLoss, "-1", "", "O", offset(-kO), false},
      {"count 2", Column::GainLoss, "2", "", "O", offset(2 * kO), false},
      {"count 1.5 is 2", Column::GainLoss, "1.5", "", "O", offset(2 * kO), false},
      {"count 2.5 is 2", Column::GainLoss, " 2.5 ", "", "O", offset(2 * kO), false},
      {"multiplier", Column::Formula, "2*O", "1", "", offset(2 * kO), false},
      {"multiplier 1.5 is 2", Column::Formula, "1.5*O", "1", "", offset(2 * kO), false},
      {"sum of parts", Column::Formula, "CH2+O", "1", "", offset(kC + 2 * kH + kO), false},
      {"trailing plus", Column::Formula, "O+", "1", "", offset(kO), false},
      {"leading plus", Column::Formula, "+O", "1", "", offset(kO), false},
      {"double plus", Column::Formula, "H2++O", "-1", "", offset(-(2 * kH + kO)), false},
      {"times zero", Column::Formula, "0*O", "1", "", "0.000", true},
      {"empty formula", Column::Formula, "", "1", "", "0.000", true},
      {"empty count", Column::Formula, "O", "", "", "0.000", false},
      {"count with formula cell", Column::GainLoss, "3", "", "C6O6H8", offset(3 * (6 * kC + 6 * kO + 8 * kH)), false},
  };
  for (const auto& c : cases) {
    open({std::string("1\t1\t") + c.count + "\t" + c.formula + "\t9.999\tname"});
    type(1, c.column, c.typed);
    EXPECT_FALSE(form->editor().visible) << c.name;
    EXPECT_EQ(form->grid().text(1, col(c.column)), c.typed) << c.name;
    EXPECT_EQ(form->grid().text(1, col(Column::MassOffset)), c.offset) << c.name;
    EXPECT_EQ(form->grid().text(1, col(Column::Name)), c.nameEmptied ? "" : "name") << c.name;
  }
  EXPECT_TRUE(kit->calls.empty());
}

TEST_F(TRansFrmEdit, FailedCommitsReportAndKeepTheEditorOpen) {
  struct Case {
    const char* name;
    Column column;
    const char* typed;
    std::string message;   // titled message, or "" for none
    std::string plain;     // plain message prefix, or "" for none
    const char* offsetAfter;
    const char* editorAfter;
  };
  const std::vector<Case> cases{
      {"unknown formula", Column::Formula, "Xx", "The formula Xx is not a valid formula.", "", "0", "O"},
      {"multiplied unknown", Column::Formula, "2*Xx", "The formula Xx is not a valid formula.", "", "0", "O"},
      {"second part unknown", Column::Formula, "O+Q", "The formula Q is not a valid formula.", "", "0", "O"},
      {"letters as count", Column::GainLoss, "abc", "  The entry must be a number.", "", "9.999", "1"},
      {"empty count", Column::GainLoss, "", "  The entry must be a number.", "", "9.999", "1"},
      {"count beyond 16 bits", Column::GainLoss, "40000", "", "6 ", "9.999", "40000"},
      {"multiplier beyond 16 bits", Column::Formula, "40000*O", "", "6 ", "9.999", "40000*O"},
  };
  for (const auto& c : cases) {
    kit->messages.clear();
    kit->plainMessages.clear();
    open({"1\t1\t1\tO\t9.999\tname"});
    type(1, c.column, c.typed);
    EXPECT_TRUE(form->editor().visible) << c.name;
    EXPECT_EQ(form->editor().text, c.editorAfter) << c.name;
    EXPECT_EQ(form->grid().text(1, col(c.column)), c.typed) << c.name;
    EXPECT_EQ(form->grid().text(1, col(Column::MassOffset)), c.offsetAfter) << c.name;
    if (!c.message.empty()) {
      ASSERT_EQ(kit->messages.size(), 1u) << c.name;
      EXPECT_TRUE(kit->messages[0].text.ends_with(c.message)) << kit->messages[0].text;
      EXPECT_TRUE(kit->plainMessages.empty()) << c.name;
    } else {
      ASSERT_EQ(kit->plainMessages.size(), 1u) << c.name;
      EXPECT_TRUE(kit->plainMessages[0].starts_with(c.plain)) << kit->plainMessages[0];
      EXPECT_TRUE(kit->messages.empty()) << c.name;
    }
  }
  // The count message starts with the conversion's own description.
  open({"1\t1\t1\tO\t9.999\tname"});
  kit->messages.clear();
  type(1, Column::GainLoss, "abc");
  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_NE(kit->messages[0].text, "  The entry must be a number.");
  // The replacement text commits like any other: "1" with the formula "O".
  form->textEdTxt_Click();
  EXPECT_FALSE(form->editor().visible);
  EXPECT_EQ(form->grid().text(1, col(Column::MassOffset)), offset(kO));
}

// The editor weighs every formula of the grammar's table as the parser does, through the host's
// calculator; what no formula reads keeps the editor open.
TEST_F(TRansFrmEdit, CommitWeighsTheGrammarTableAsTheParserDoes) {
  for (const auto& c : transformationFormulaCases()) {
    open({"1\t1\t1\tO\t9.999\tname"});
    type(1, Column::Formula, c.text);
    EXPECT_EQ(form->editor().visible, c.hill == nullptr) << c.text;
    if (!c.hill) continue;
    EXPECT_EQ(form->grid().text(1, col(Column::MassOffset)), offset(c.mass)) << c.text;
    EXPECT_EQ(form->grid().text(1, col(Column::Name)), *c.hill == '\0' ? "" : "name") << c.text;
  }
}

TEST_F(TRansFrmEdit, PressesSwitchTheUseFlagAndOpenTheEditor) {
  open({"1\t0\t1\tO\t15.995\toxidation", "2\t0\t2\tO\t31.990\tdi-oxidation"});
  const auto& use = form->grid().cell(2, col(Column::Use));
  form->MouseDown(kLeftButton, 2, col(Column::Use));
  EXPECT_EQ(use.picture, Picture::Check);
  EXPECT_EQ(use.text, "1");
  EXPECT_EQ(use.textColour, orvalis::kWhite);
  form->MouseDown(kLeftButton, 2, col(Column::Use));
  EXPECT_EQ(use.picture, Picture::Cleared);
  EXPECT_EQ(use.text, "0");

  // The editor sits over the cell, centred on it, its own height kept.
  form->MouseDown(kLeftButton, 2, col(Column::Formula));
  ASSERT_TRUE(form->editor().visible);
  EXPECT_EQ(form->editor().text, "O");
  EXPECT_EQ(form->editor().geometry, (orvalis::Rect{100 + 240, 50 + 40 + 10 - 5, 80, 10}));
  EXPECT_EQ(form->curRow(), 2);
  EXPECT_EQ(form->curCol(), col(Column::Formula));

  // While editing: a press on the edited cell does nothing, one elsewhere only commits.
  form->MouseDown(kLeftButton, 2, col(Column::Formula));
  EXPECT_TRUE(form->editor().visible);
  form->editor().text = "H2O";
  form->MouseDown(kLeftButton, 1, col(Column::Use));
  EXPECT_FALSE(form->editor().visible);
  EXPECT_EQ(form->grid().text(2, col(Column::MassOffset)), offset(2 * (2 * kH + kO)));
  EXPECT_EQ(form->grid().cell(1, col(Column::Use)).picture, Picture::None);
  EXPECT_EQ(form->curRow(), 2);

  // Row number and mass offset cells are not edited; other buttons only move the current cell.
  for (Column c : {Column::RowNumber, Column::MassOffset}) {
    form->MouseDown(kLeftButton, 1, col(c));
    EXPECT_FALSE(form->editor().visible);
  }
  form->MouseDown(orvalis::kMiddleButton, 1, col(Column::Name));
  EXPECT_FALSE(form->editor().visible);
  EXPECT_EQ(form->curCol(), col(Column::Name));
  EXPECT_EQ(view.popups, 0);
}

TEST_F(TRansFrmEdit, TitlePopupSortsByThePressedColumn) {
  open({"1\t0\t1\tO\t15.995\ta", "2\t1\t2\tC6O6H8\t352.064\tb", "3\t0\t-1\tCH2\t-14.016\tc", "4\t0\t2\tO\t31.990\td"});
  view.choice = [&] { form->mnuDescending_Click(); };
  form->MouseDown(kRightButton, 0, col(Column::MassOffset));
  EXPECT_EQ(view.popups, 1);
  EXPECT_EQ(column(Column::Name), (std::vector<std::string>{"b", "d", "a", "c"}));
  EXPECT_EQ(column(Column::RowNumber), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(form->grid().cell(1, col(Column::Use)).picture, Picture::Check);
  EXPECT_EQ(form->curRow(), 0);

  // With the title row pressed, Insert and Delete do nothing.
  form->mnuInsert_Click();
  form->mnuDelRow_Click();
  EXPECT_EQ(form->grid().dataRows(), 4);

  view.choice = [&] { form->mnuAscending_Click(); };
  form->MouseDown(kRightButton, 0, col(Column::GainLoss));
  EXPECT_EQ(column(Column::GainLoss), (std::vector<std::string>{"-1", "1", "2", "2"}));
  EXPECT_EQ(column(Column::Name), (std::vector<std::string>{"c", "a", "b", "d"}));

  // A right press on a data row moves the current cell but shows no popup.
  form->MouseDown(kRightButton, 2, col(Column::Name));
  EXPECT_EQ(view.popups, 2);
  EXPECT_EQ(form->curRow(), 2);
}

TEST_F(TRansFrmEdit, InsertAndDeleteRows) {
  open({"1\t1\t1\tO\t15.995\ta", "2\t0\t1\tO\t15.995\tb", "3\t0\t1\tO\t15.995\tc", "4\t0\t1\tO\t15.995\td",
        "5\t0\t1\tO\t15.995\te"});
  form->MouseDown(kLeftButton, 3, col(Column::Name));
  form->CommitCellEdit();
  form->mnuInsert_Click();
  ASSERT_EQ(form->grid().dataRows(), 6);
  EXPECT_EQ(rowTexts(*form, 3), (std::vector<std::string>{"3", "0", "1", "O", "", ""}));
  EXPECT_EQ(form->grid().cell(3, col(Column::Use)).picture, Picture::None);
  EXPECT_EQ(form->grid().cell(3, col(Column::Use)).textColour, orvalis::kWhite);
  EXPECT_EQ(column(Column::RowNumber), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(column(Column::Name), (std::vector<std::string>{"a", "b", "", "c", "d", "e"}));

  // Delete removes the row and leaves the numbers as they stood.
  form->mnuDelRow_Click();
  EXPECT_EQ(column(Column::Name), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(column(Column::RowNumber), (std::vector<std::string>{"1", "2", "4", "5", "6"}));

  // A row number past the last row is passed over.
  form->MouseDown(kLeftButton, 5, col(Column::RowNumber));
  form->mnuDelRow_Click();
  form->mnuDelRow_Click();
  EXPECT_EQ(column(Column::Name), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(TRansFrmEdit, DeleteOnTheOnlyRowEmptiesItsFirstFourCells) {
  open({"1\t1\t2\tO\t31.990\tdi-oxidation"});
  form->mnuDelRow_Click();
  ASSERT_EQ(form->grid().dataRows(), 1);
  EXPECT_EQ(rowTexts(*form, 1), (std::vector<std::string>{"", "", "", "", "31.990", "di-oxidation"}));
  EXPECT_EQ(form->grid().cell(1, col(Column::Use)).picture, Picture::Check);
}

TEST_F(TRansFrmEdit, CutAndPasteMoveARow) {
  open({"1\t0\t1\tO\t15.995\ta", "2\t1\t2\tO\t31.990\tb", "3\t0\t3\tO\t47.985\tc", "4\t0\t1\tH2\t2.016\td"});
  form->mnuPasteData_Click();  // nothing cut yet
  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_EQ(kit->messages[0].text, "Use Cut operation before the Paste operation.");
  EXPECT_EQ(form->grid().dataRows(), 4);

  form->MouseDown(kLeftButton, 2, col(Column::RowNumber));
  form->mnuCutData_Click();
  EXPECT_EQ(form->cutBuffer(), (std::vector<std::string>{"2", "1", "2", "O", "31.990", "b"}));
  EXPECT_EQ(rowTexts(*form, 2), (std::vector<std::string>{"2", "", "", "", "", ""}));
  EXPECT_EQ(form->grid().cell(2, col(Column::Use)).picture, Picture::None);

  form->MouseDown(kLeftButton, 4, col(Column::RowNumber));
  form->mnuPasteData_Click();
  EXPECT_EQ(column(Column::Name), (std::vector<std::string>{"a", "", "c", "b", "d"}));
  EXPECT_EQ(column(Column::RowNumber), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(form->grid().cell(4, col(Column::Use)).picture, Picture::Check);
  EXPECT_EQ(form->grid().cell(4, col(Column::Use)).textColour, orvalis::kWhite);

  // The buffer stays: the same row again, here with a flag that is not "1".
  form->mnuPasteData_Click();
  EXPECT_EQ(form->grid().dataRows(), 6);

  // Cut from a row with flag "0" and paste: the flag shows as text, no picture.
  form->MouseDown(kLeftButton, 1, col(Column::RowNumber));
  form->mnuCutData_Click();
  form->mnuPasteData_Click();
  EXPECT_EQ(form->grid().cell(1, col(Column::Use)).picture, Picture::None);
  EXPECT_FALSE(form->grid().cell(1, col(Column::Use)).textColour.has_value());

  // On the title row: the cut only fills the buffer, the paste is refused.
  kit->messages.clear();
  const int rows = form->grid().rows();
  form->MouseDown(kLeftButton, 0, col(Column::Name));
  form->mnuCutData_Click();
  EXPECT_EQ(form->cutBuffer().at(col(Column::Use)), "Use ?");
  form->mnuPasteData_Click();
  EXPECT_EQ(form->grid().rows(), rows);
  EXPECT_EQ(form->grid().text(0, col(Column::Use)), "Use ?");
  EXPECT_EQ(kit->messages.size(), 1u);
}

TEST_F(TRansFrmEdit, CutOfTheOnlyRowEmptiesIt) {
  open({"1\t1\t2\tO\t31.990\tdi-oxidation"});
  form->mnuCutData_Click();
  EXPECT_EQ(form->grid().dataRows(), 1);
  EXPECT_EQ(rowTexts(*form, 1), (std::vector<std::string>{"1", "", "", "", "", ""}));
  EXPECT_EQ(form->cutBuffer().at(col(Column::Name)), "di-oxidation");
}

TEST_F(TRansFrmEdit, RowOperationsFirstCommitAPendingEditToItsOwnCell) {
  // "SO3" is typed into the formula of row 2 and left pending when the operation is chosen.
  const std::vector<std::string> table{"1\t1\t1\tO\t15.995\toxidation", "2\t0\t1\tH2\t2.016\thydrogenation",
                                       "3\t1\t1\tC6O6H8\t176.032\tglucuronidation"};
  using Strings = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void(TRansFrm&)> operation;
    Strings formulas;
    Strings names;
  };
  const std::vector<Case> cases{
      {"insert", [](TRansFrm& f) { f.mnuInsert_Click(); }, {"O", "O", "SO3", "C6O6H8"},
       {"oxidation", "", "hydrogenation", "glucuronidation"}},
      {"delete", [](TRansFrm& f) { f.mnuDelRow_Click(); }, {"O", "C6O6H8"}, {"oxidation", "glucuronidation"}},
      {"cut", [](TRansFrm& f) { f.mnuCutData_Click(); }, {"O", "", "C6O6H8"}, {"oxidation", "", "glucuronidation"}},
      {"paste without a cut", [](TRansFrm& f) { f.mnuPasteData_Click(); }, {"O", "SO3", "C6O6H8"},
       {"oxidation", "hydrogenation", "glucuronidation"}},
      // The last press was on the formula column, so the sort goes by formula.
      {"ascending", [](TRansFrm& f) { f.mnuAscending_Click(); }, {"C6O6H8", "O", "SO3"},
       {"glucuronidation", "oxidation", "hydrogenation"}},
      {"descending", [](TRansFrm& f) { f.mnuDescending_Click(); }, {"SO3", "O", "C6O6H8"},
       {"hydrogenation", "oxidation", "glucuronidation"}},
      {"select all", [](TRansFrm& f) { f.mnuUseAll_Click(); }, {"O", "SO3", "C6O6H8"},
       {"oxidation", "hydrogenation", "glucuronidation"}},
      {"select none", [](TRansFrm& f) { f.mnuNone_Click(); }, {"O", "SO3", "C6O6H8"},
       {"oxidation", "hydrogenation", "glucuronidation"}},
      // Row 2 no longer holds H2, so hydrogenation is added; with SO3 committed, sulfonation
      // finds its row and is not.
      {"phase I", [](TRansFrm& f) { f.mnuPhaseOne_Click(); },
       {"O", "SO3", "C6O6H8", "O", "O", "H2O", "H2", "CH2", "H2"},
       {"oxidation", "hydrogenation", "glucuronidation", "di-oxidation", "tri-oxidation", "gain of H2O",
        "hydrogenation", "demethylation", "dehydrogenation"}},
      {"phase II", [](TRansFrm& f) { f.mnuPhaseTwo_Click(); },
       {"O", "SO3", "C6O6H8", "CH2", "CH2", "C6O6H8", "C6O6H8SO3", "C6O6H8O", "C10H15N3O6S", "C6H10O5"},
       {"oxidation", "hydrogenation", "glucuronidation", "methylation", "di-methylation", "bis-glucuronide",
        "gluc-sulphate", "gluc - oxidation", "GSH", "glucose"}},
  };
  for (const auto& c : cases) {
    open(table);
    form->MouseDown(kLeftButton, 2, col(Column::Formula));
    form->editor().text = "SO3";
    c.operation(*form);
    EXPECT_FALSE(form->editor().visible) << c.name;
    EXPECT_EQ(column(Column::Formula), c.formulas) << c.name;
    EXPECT_EQ(column(Column::Name), c.names) << c.name;
    const Strings formulas = column(Column::Formula);
    if (auto so3 = std::find(formulas.begin(), formulas.end(), "SO3"); so3 != formulas.end()) {
      const int row = static_cast<int>(so3 - formulas.begin()) + 1;
      EXPECT_EQ(form->grid().text(row, col(Column::MassOffset)), offset(kS + 3 * kO)) << c.name;
    }
    // Nothing is left to land anywhere later.
    form->MouseDown(kLeftButton, 1, col(Column::Use));
    EXPECT_EQ(column(Column::Formula), c.formulas) << c.name;
  }
  // The cut row carries the committed formula and its offset.
  open(table);
  form->MouseDown(kLeftButton, 2, col(Column::Formula));
  form->editor().text = "SO3";
  form->mnuCutData_Click();
  EXPECT_EQ(form->cutBuffer(), (Strings{"2", "0", "1", "SO3", offset(kS + 3 * kO), "hydrogenation"}));

  // On a new table the typed name keeps its row, and the first preset keeps its name.
  kit->messages.clear();
  form = std::make_unique<TRansFrm>(&view);
  form->MouseDown(kLeftButton, 1, col(Column::Name));
  form->editor().text = "mine";
  form->mnuPhaseOne_Click();
  EXPECT_FALSE(form->editor().visible);
  EXPECT_EQ(column(Column::Name), (Strings{"mine", "oxidation", "di-oxidation", "tri-oxidation", "gain of H2O",
                                           "hydrogenation", "demethylation", "dehydrogenation"}));
  EXPECT_TRUE(kit->messages.empty()) << kit->messages.at(0).text;
}

TEST_F(TRansFrmEdit, ARefusedEntryHoldsTheRowOperationAndDeletingTheEditedRowLeavesNothingStuck) {
  open({"1\t1\t1\tO\t15.995\ta", "2\t0\t1\tH2\t2.016\tb", "3\t0\t1\tH2O\t18.011\tc"});
  // A count that is no number: the message, and the row stays until the entry is put right.
  form->MouseDown(kLeftButton, 2, col(Column::GainLoss));
  form->editor().text = "x";
  form->mnuDelRow_Click();
  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_TRUE(kit->messages[0].text.ends_with("  The entry must be a number.")) << kit->messages[0].text;
  EXPECT_TRUE(form->editor().visible);
  EXPECT_EQ(column(Column::Name), (std::vector<std::string>{"a", "b", "c"}));
  form->mnuDelRow_Click();  // the replacement "1" commits, then the row goes
  EXPECT_FALSE(form->editor().visible);
  EXPECT_EQ(column(Column::Name), (std::vector<std::string>{"a", "c"}));

  // The edited row is the last one and is deleted: later presses work as before.
  kit->messages.clear();
  form->MouseDown(kLeftButton, 2, col(Column::Name));
  form->editor().text = "typed";
  form->mnuDelRow_Click();
  EXPECT_FALSE(form->editor().visible);
  form->MouseDown(kLeftButton, 1, col(Column::Name));
  EXPECT_TRUE(form->editor().visible);
  form->editor().text = "renamed";
  form->MouseDown(kLeftButton, 1, col(Column::Use));
  EXPECT_EQ(column(Column::Name), (std::vector<std::string>{"renamed"}));
  EXPECT_TRUE(kit->messages.empty()) << kit->messages.at(0).text;
  EXPECT_TRUE(kit->plainMessages.empty()) << kit->plainMessages.at(0);

  // An edit whose cell the grid no longer has is dropped rather than holding the form.
  form->MouseDown(kLeftButton, 1, col(Column::Name));
  form->grid().setRows(1);
  form->CommitCellEdit();
  EXPECT_FALSE(form->editor().visible);
  EXPECT_TRUE(kit->plainMessages.empty());
}

TEST_F(TRansFrmEdit, SelectAllAndNoneSwitchOnlyZeroAndOne) {
  open({"1\t0\t1\tO\t15.995\ta", "2\t1\t1\tH2\t2.016\tb", "3\t\t1\tH2O\t18.011\tc", "4\tx\t1\tSO3\t79.957\td"});
  form->mnuUseAll_Click();
  EXPECT_EQ(column(Column::Use), (std::vector<std::string>{"1", "1", "", "x"}));
  for (int r : {1, 2}) EXPECT_EQ(form->grid().cell(r, col(Column::Use)).picture, Picture::Check) << r;
  for (int r : {3, 4}) EXPECT_EQ(form->grid().cell(r, col(Column::Use)).picture, Picture::None) << r;

  form->mnuNone_Click();
  EXPECT_EQ(column(Column::Use), (std::vector<std::string>{"0", "0", "", "x"}));
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(form->grid().cell(r, col(Column::Use)).picture, Picture::None) << r;
  EXPECT_TRUE(kit->calls.empty());
}

}  // namespace
}  // namespace test
