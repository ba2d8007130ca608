#pragma once
// The editor's table: a grid of cells with text, text colour and picture, row 0 the title row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

/// A text colour as red, green and blue.
struct Rgb {
  uint8_t r = 0;  ///< red
  uint8_t g = 0;  ///< green
  uint8_t b = 0;  ///< blue
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};

/// The pictures a cell can show. Compared by identity: Check is the check picture, Cleared the
/// blank one; None is no picture at all.
enum class Picture { None, Check, Cleared };

/// Where a cell's picture sits.
enum class PictureAlignment { LeftTop, CenterCenter };

/// One cell of the grid.
struct Cell {
  std::string text;                      ///< the stored value, UTF-8
  std::optional<Rgb> textColour;         ///< empty: the grid's normal text colour
  Picture picture = Picture::None;       ///< picture drawn in the cell
  PictureAlignment pictureAlignment = PictureAlignment::LeftTop;  ///< where it is drawn
};

enum class SortOrder { Ascending, Descending };

/// Rows of cells with a fixed title row (row 0) and a fixed first column, a current cell,
/// rows added from TAB-separated text, inserted and removed at an index, sorted by a column.
/// Failures are platform::Error: 9 (out of range) for an index that addresses no row or
/// column, 5 (invalid argument) when an operation would touch the title row or remove the last
/// data row.
class Grid {
 public:
  /// A grid with the title row holding `titles` (one per column) and no data row.
  explicit Grid(std::vector<std::string> titles);

  /// Number of rows, the title row included.
  int rows() const noexcept { return static_cast<int>(m_rows.size()); }
  int cols() const noexcept { return m_cols; }
  /// Number of data rows (rows() - 1).
  int dataRows() const noexcept { return rows() - 1; }

  /// Grows with empty rows or cuts from the end; the title row always stays (n below 1 gives 1).
  void setRows(int n);

  const Cell& cell(int row, int col) const;
  Cell& cell(int row, int col);
  const std::string& text(int row, int col) const { return cell(row, col).text; }
  void setText(int row, int col, std::string text) { cell(row, col).text = std::move(text); }

  /// Appends a row whose cells take the TAB-separated fields from column 0 on; extra fields are
  /// ignored, missing ones leave their cells empty.
  void addRow(std::string_view tabText);
  /// Inserts such a row at `index` (1 to rows(); rows() appends); the row there moves down.
  void insertRow(int index, std::string_view tabText);
  /// Removes data row `index` (1 to rows() - 1). The grid never gives up its only data row.
  void removeRow(int index);

  /// Orders the data rows by the text of column `col` (see compareGeneric); rows move whole,
  /// rows with equal keys keep their order, the title row stays.
  void sort(int col, SortOrder order);

  /// The current cell.
  int row() const noexcept { return m_row; }
  int col() const noexcept { return m_col; }
  void setCurrent(int row, int col);
  Cell& current() { return cell(m_row, m_col); }

 private:
  void checkColumn(int col) const;
  std::vector<Cell> rowFromText(std::string_view tabText) const;
  void clampCurrent();

  int m_cols;
  std::vector<std::vector<Cell>> m_rows;
  int m_row = 0;
  int m_col = 0;
};

/// The grid's generic comparison of two cell texts, negative, zero or positive. Texts that are
/// numbers (point decimal, as the table stores them) compare by value and come before every
/// other text; other texts compare as text, letter case ignored first and then taken into
/// account, so "abc" and "ABC" have a fixed order. The empty text is not a number.
int compareGeneric(std::string_view a, std::string_view b);

}  // namespace orvalis
