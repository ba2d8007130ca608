#include "transformations/Grid.h"

#include <algorithm>
#include <cctype>

#include "platform/ErrorTable.h"
#include "platform/LocaleNumbers.h"

namespace orvalis {
namespace {

// The table stores numbers with a point and no thousands separator, whatever the user's
// locale; a group separator equal to the decimal one switches grouping off.
constexpr platform::NumberLocale kTableNumbers{'.', '.'};

int compareText(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int exact = a.compare(b);
  return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

}  // namespace

int compareGeneric(std::string_view a, std::string_view b) {
  bool aNumber = platform::isNumber(a, kTableNumbers);
  bool bNumber = platform::isNumber(b, kTableNumbers);
  if (aNumber && bNumber) {
    double x = platform::localeNumber(a, kTableNumbers);
    double y = platform::localeNumber(b, kTableNumbers);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (aNumber != bNumber) return aNumber ? -1 : 1;
  return compareText(a, b);
}

Grid::Grid(std::vector<std::string> titles) : m_cols(static_cast<int>(titles.size())) {
  std::vector<Cell> title(titles.size());
  for (std::size_t c = 0; c < titles.size(); ++c) title[c].text = std::move(titles[c]);
  m_rows.push_back(std::move(title));
}

void Grid::setRows(int n) {
  n = std::max(n, 1);
  m_rows.resize(static_cast<std::size_t>(n), std::vector<Cell>(static_cast<std::size_t>(m_cols)));
  clampCurrent();
}

const Cell& Grid::cell(int row, int col) const {
  if (row < 0 || row >= rows()) throw platform::makeError(platform::Failure::OutOfRange, "row " + std::to_string(row));
  checkColumn(col);
  return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

Cell& Grid::cell(int row, int col) {
  return const_cast<Cell&>(static_cast<const Grid&>(*this).cell(row, col));
}

void Grid::checkColumn(int col) const {
  if (col < 0 || col >= m_cols) throw platform::makeError(platform::Failure::OutOfRange, "column " + std::to_string(col));
}

std::vector<Cell> Grid::rowFromText(std::string_view tabText) const {
  std::vector<Cell> row(static_cast<std::size_t>(m_cols));
  std::size_t start = 0;
  for (std::size_t c = 0; c < row.size(); ++c) {
    std::size_t tab = tabText.find('\t', start);
    row[c].text = std::string(tabText.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return row;
}

void Grid::addRow(std::string_view tabText) { m_rows.push_back(rowFromText(tabText)); }

void Grid::insertRow(int index, std::string_view tabText) {
  if (index == 0) throw platform::makeError(platform::Failure::InvalidArgument, "the title row stays the first row");
  if (index < 0 || index > rows()) throw platform::makeError(platform::Failure::OutOfRange, "row " + std::to_string(index));
  m_rows.insert(m_rows.begin() + index, rowFromText(tabText));
}

void Grid::removeRow(int index) {
  if (index == 0) throw platform::makeError(platform::Failure::InvalidArgument, "the title row cannot be removed");
  if (index < 0 || index >= rows()) throw platform::makeError(platform::Failure::OutOfRange, "row " + std::to_string(index));
  if (dataRows() == 1) throw platform::makeError(platform::Failure::InvalidArgument, "the last data row cannot be removed");
  m_rows.erase(m_rows.begin() + index);
  clampCurrent();
}

void Grid::sort(int col, SortOrder order) {
  checkColumn(col);
  auto c = static_cast<std::size_t>(col);
  std::stable_sort(m_rows.begin() + 1, m_rows.end(), [c, order](const std::vector<Cell>& x, const std::vector<Cell>& y) {
    int r = compareGeneric(x[c].text, y[c].text);
    return order == SortOrder::Ascending ? r < 0 : r > 0;
  });
}

void Grid::setCurrent(int row, int col) {
  cell(row, col);  // validates both
  m_row = row;
  m_col = col;
}

void Grid::clampCurrent() {
  if (m_row >= rows()) m_row = rows() - 1;
}

}  // namespace orvalis
