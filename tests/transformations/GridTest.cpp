#include "transformations/Grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace orvalis {
namespace {

Grid makeGrid(const std::vector<std::string>& rows) {
  Grid grid({"#", "a", "b"});
  for (const auto& r : rows) grid.addRow(r);
  return grid;
}

std::vector<std::string> column(const Grid& grid, int c) {
  std::vector<std::string> out;
  for (int r = 1; r < grid.rows(); ++r) out.push_back(grid.text(r, c));
  return out;
}

int errorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(Grid, RowFromTabTextFillsFromColumnZero) {
  struct Case {
    const char* text;
    std::vector<std::string> cells;
  };
  const std::vector<Case> cases{
      {"", {"", "", ""}},
      {"x", {"x", "", ""}},
      {"x\ty\tz", {"x", "y", "z"}},
      {"x\ty\tz\textra\tmore", {"x", "y", "z"}},
      {"\t\tz", {"", "", "z"}},
      {"x\t", {"x", "", ""}},
  };
  for (const auto& c : cases) {
    Grid grid = makeGrid({c.text});
    ASSERT_EQ(grid.rows(), 2) << c.text;
    EXPECT_EQ((std::vector<std::string>{grid.text(1, 0), grid.text(1, 1), grid.text(1, 2)}), c.cells) << c.text;
  }
}

TEST(Grid, InsertAndRemoveKeepTheTitleRowAndTheLastDataRow) {
  Grid grid = makeGrid({"1", "2", "3"});
  grid.insertRow(2, "new");
  EXPECT_EQ(column(grid, 0), (std::vector<std::string>{"1", "new", "2", "3"}));
  grid.insertRow(grid.rows(), "end");  // at rows(): appended
  EXPECT_EQ(column(grid, 0).back(), "end");

  EXPECT_EQ(errorNumber([&] { grid.insertRow(0, "t"); }), 5);
  EXPECT_EQ(errorNumber([&] { grid.insertRow(grid.rows() + 1, "t"); }), 9);
  EXPECT_EQ(errorNumber([&] { grid.removeRow(0); }), 5);
  EXPECT_EQ(errorNumber([&] { grid.removeRow(grid.rows()); }), 9);
  EXPECT_EQ(grid.text(0, 0), "#");

  grid.removeRow(1);
  EXPECT_EQ(column(grid, 0), (std::vector<std::string>{"new", "2", "3", "end"}));

  Grid single = makeGrid({"only"});
  EXPECT_EQ(errorNumber([&] { single.removeRow(1); }), 5);
  EXPECT_EQ(column(single, 0), (std::vector<std::string>{"only"}));

  single.setRows(1);  // no data rows at all is a state of its own (a file with a title only)
  EXPECT_EQ(single.dataRows(), 0);
  EXPECT_EQ(errorNumber([&] { single.removeRow(1); }), 9);
}

TEST(Grid, SortsByGenericComparison) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    SortOrder order;
    std::vector<std::string> sorted;
  };
  const std::vector<Case> cases{
      {"numbers by value", {"10", "9", "-14.016", "2.016", "0.000"}, SortOrder::Ascending, {"-14.016", "0.000", "2.016", "9", "10"}},
      {"numbers descending", {"15.995", "176.032", "-2.016", "31.990"}, SortOrder::Descending, {"176.032", "31.990", "15.995", "-2.016"}},
      {"numbers before texts", {"b", "3", "", "a", "1"}, SortOrder::Ascending, {"1", "3", "", "a", "b"}},
      {"texts ignore case first", {"beta", "Alpha", "alpha", "Beta"}, SortOrder::Ascending, {"Alpha", "alpha", "Beta", "beta"}},
      {"descending reverses all", {"b", "3", "a", "1"}, SortOrder::Descending, {"b", "a", "3", "1"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rows;
    for (const auto& k : c.keys) rows.push_back("\t" + k);
    Grid grid = makeGrid(rows);
    grid.sort(1, c.order);
    EXPECT_EQ(column(grid, 1), c.sorted) << c.name;
    EXPECT_EQ(grid.text(0, 1), "a") << c.name;
  }
}

TEST(Grid, SortMovesWholeRowsAndKeepsEqualKeysInOrder) {
  Grid grid = makeGrid({"first\t2\tx", "second\t1\ty", "third\t2\tz"});
  grid.cell(1, 1).picture = Picture::Check;
  grid.cell(1, 1).textColour = kWhite;
  grid.cell(2, 2).picture = Picture::Cleared;

  grid.sort(1, SortOrder::Ascending);
  EXPECT_EQ(column(grid, 0), (std::vector<std::string>{"second", "first", "third"}));
  EXPECT_EQ(column(grid, 2), (std::vector<std::string>{"y", "x", "z"}));
  EXPECT_EQ(grid.cell(2, 1).picture, Picture::Check);
  EXPECT_EQ(grid.cell(2, 1).textColour, kWhite);
  EXPECT_EQ(grid.cell(1, 2).picture, Picture::Cleared);
  EXPECT_FALSE(grid.cell(1, 1).textColour.has_value());
}

}  // namespace
}  // namespace orvalis
