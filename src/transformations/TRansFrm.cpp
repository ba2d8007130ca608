#include "transformations/TRansFrm.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "chemistry/TransformationFormula.h"
#include "common/CommonFuct.h"
#include "common/MDialogUtils.h"
#include "host/FormulaMassCalculator.h"
#include "platform/AnsiText.h"
#include "platform/ComponentModel.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/FileLock.h"
#include "platform/LocaleNumbers.h"
#include "platform/Toolkit.h"
#include "settings/MProcPrefs.h"
#include "settings/TextFileReader.h"

namespace orvalis {
namespace {

using platform::ScriptFailure;

constexpr int kCalculatorOption = 1;  // the host's monoisotopic masses
constexpr int kAverageOption = 0;     // its average masses (standard atomic weights)
constexpr int kEditorHeightTwips = 285;
constexpr int kOffsetDecimals = 3;

// Form layout of the grid, in twips.
constexpr Rect kGridTwips{360, 240, 6495, 5535};

const char* const kIncompleteMessage =
    "The transformation set could not be saved. Please ensure that all requested information was entered.";
const std::string kUnreadableMessage = "The transformation table could not be read: ";
const char* const kPasteMessage = "Use Cut operation before the Paste operation.";

std::string joinTabbed(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    line += fields[i];
  }
  return line;
}

std::string joinTabbed(const platform::Fields& fields) {
  std::string line;
  for (std::size_t i = 1; i <= fields.count(); ++i) {
    if (i > 1) line += '\t';
    line += fields.get(i);
  }
  return line;
}

/// A cell is one field of one line of the file: a pasted TAB or line break would split the row
/// there, so each becomes a blank.
std::string oneLineField(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return text;
}

std::shared_ptr<host::FormulaMassCalculator> makeCalculator() {
  return platform::com::queryFace<host::FormulaMassCalculator>(
      platform::com::createInstance(host::kFormulaMassCalculatorProgId));
}

/// Count times formula mass as the "Mass Offset" cell holds it.
std::string offsetText(int16_t count, double mass) { return platform::formatFixed(count * mass, kOffsetDecimals); }

}  // namespace

const std::vector<std::string>& TitleTexts() {
  static const std::vector<std::string> titles{
      std::string(6, ' '),
      "Use ?",
      "Gain/Loss",
      std::string(6, ' ') + "Formula" + std::string(9, ' '),
      "Mass Offset",
      " Name" + std::string(37, ' '),
  };
  return titles;
}

const std::vector<Preset>& PhaseOnePresets() {
  static const std::vector<Preset> list{
      {"O", 1, "oxidation"},      {"O", 2, "di-oxidation"},   {"O", 3, "tri-oxidation"},
      {"H2O", 1, "gain of H2O"},  {"H2", 1, "hydrogenation"}, {"CH2", -1, "demethylation"},
      {"H2", -1, "dehydrogenation"},
  };
  return list;
}

const std::vector<Preset>& PhaseTwoPresets() {
  static const std::vector<Preset> list{
      {"SO3", 1, "sulfonation"},
      {"CH2", 1, "methylation"},
      {"CH2", 2, "di-methylation"},
      {"C6O6H8", 1, "glucuronidation"},
      {"C6O6H8", 2, "bis-glucuronide"},
      {"C6O6H8SO3", 1, "gluc-sulphate"},
      {"C6O6H8O", 1, "gluc - oxidation"},
      {"C10H15N3O6S", 1, "GSH"},
      {"C6H10O5", 1, "glucose"},
  };
  return list;
}

Rect TwipsView::gridRect() const { return kGridTwips; }

Rect TwipsView::cellRect(int row, int col) const {
  const auto& titles = TitleTexts();
  Rect r{0, row * m_rowTwips, 0, m_rowTwips};
  for (int c = 0; c < col && c < static_cast<int>(titles.size()); ++c) r.left += static_cast<int>(titles[c].size()) * m_charTwips;
  if (col >= 0 && col < static_cast<int>(titles.size())) r.width = static_cast<int>(titles[col].size()) * m_charTwips;
  return r;
}

int TwipsView::editorHeight() const { return kEditorHeightTwips; }

TRansFrm::TRansFrm(TRansFrmView* view) : m_view(view), m_grid(TitleTexts()) {
  if (!m_view) {
    m_ownView = std::make_unique<TwipsView>();
    m_view = m_ownView.get();
  }
  m_grid.setRows(2);
}

std::string TRansFrm::TableFilePath() {
  if (!m_dataFolder) {
    m_dataFolder = platform::com::queryFace<host::DataFolderService>(
        platform::com::createInstance(host::kDataFolderServiceProgId));
  }
  return BaseFolderOf(m_dataFolder->GetProjectPath("")) + kTransformationsFileName;
}

void TRansFrm::Load() {
  try {
    m_filePath = TableFilePath();
  } catch (const platform::Error&) {
    return;  // no base folder: a new table, without a message
  }
  LoadFile(m_filePath);
}

TableChangedChoice TRansFrmView::askTableChanged(const std::string& path) {
  CommonFuct::ShowErrorMessage("The transformation table was changed by another program after it was opened, and was "
                               "not saved over: " + path);
  return TableChangedChoice::Keep;
}

TRansFrm::FileStamp TRansFrm::stampOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return FileStamp{true, static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                   static_cast<unsigned long long>(st.st_size),
                   static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

void TRansFrm::LoadFile(const std::string& filePath) {
  m_filePath = filePath;
  m_loadFailure.reset();
  m_changedStamp.reset();
  // Taken before the reading: a write in between makes the save ask, never pass unnoticed.
  m_readStamp = stampOf(filePath);
  try {
    ReadFromFile(m_filePath);
    m_curRow = 1;
  } catch (const platform::Error& e) {
    // A missing or empty file is a new table. Any other failure means a table is there that
    // could not be read: shown as empty, the next save would write over its rows.
    if (e.number() == platform::number(platform::Failure::FileNotFound) ||
        e.number() == platform::number(ScriptFailure::EmptyFile))
      return;
    m_loadFailure = e;
    CommonFuct::ShowErrorMessage(kUnreadableMessage + e.description());
  }
}

void TRansFrm::ReadFromFile(const std::string& filePath) {
  TextFileReader reader;
  reader.SetFile(filePath);
  reader.ReadNextLine();  // the title line
  m_grid.setRows(1);

  const int use = col(Column::Use);
  try {
    for (;;) {
      platform::Fields fields = reader.ReadNextLine();
      m_grid.addRow(joinTabbed(fields));
      const int row = m_grid.rows() - 1;
      m_grid.setCurrent(row, use);
      Cell& cell = m_grid.current();
      cell.textColour = kWhite;
      if (cell.text == "1") {
        cell.picture = Picture::Check;
        cell.pictureAlignment = PictureAlignment::CenterCenter;
      }
      // Rows are only appended here, so numbering the new row is the whole renumbering.
      m_grid.setText(row, col(Column::RowNumber), std::to_string(row));
    }
  } catch (const platform::Error& e) {
    if (e.number() == platform::number(ScriptFailure::NoMoreLines)) return;
    CommonFuct::ShowErrorMessage("MTransformations:ReadFromFile Error: " + e.description() + " Incorrect file format.");
  }
}

void TRansFrm::SaveToFile() {
  if (m_loadFailure) throw m_loadFailure->withPrefix(kUnreadableMessage);
  CommitCellEdit();
  for (int r = 1; r < m_grid.rows(); ++r) {
    for (int c = col(Column::GainLoss); c <= col(Column::Name); ++c) {
      if (m_grid.text(r, c).empty())
        throw platform::Error(platform::number(ScriptFailure::IncompleteTable), kIncompleteMessage);
    }
  }
  // The whole file is built first and replaces the old one in one step, so a failed save
  // leaves the last saved table on disk; it stays ANSI unless a name needs more.
  std::string content;
  std::vector<std::string> fields(kColumnCount);
  for (int r = 0; r < m_grid.rows(); ++r) {
    for (int c = 0; c < kColumnCount; ++c) fields[c] = m_grid.text(r, c);
    content += MDialogUtils::TabbedLine(fields);
  }
  // The table's lock, as the command line's changes hold it, so that a save never lands in
  // the middle of theirs; a folder that may not be read is left to the save to report.
  const auto lock = platform::FileLock::turnOnFolderOf(m_filePath);
  const FileStamp now = stampOf(m_filePath);
  if (m_readStamp && now != *m_readStamp && !(m_changedStamp && now == *m_changedStamp)) {
    m_changedStamp = now;
    throw platform::Error(kTableChanged, "The transformation table was changed by another program: " + m_filePath);
  }
  platform::replaceFileAtomically(m_filePath, platform::encodeTextFile(content));
  m_readStamp = stampOf(m_filePath);
  m_changedStamp.reset();
}

void TRansFrm::RenumberRows() {
  for (int r = 1; r < m_grid.rows(); ++r) m_grid.setText(r, col(Column::RowNumber), std::to_string(r));
}

bool TRansFrm::SaveBtn_Click() {
  for (;;) {
    try {
      SaveToFile();
      m_closed = true;
      return true;
    } catch (const platform::Error& e) {
      if (e.number() != kTableChanged) {
        CommonFuct::ShowErrorMessage(e.description());
        return false;
      }
    }
    switch (m_view->askTableChanged(m_filePath)) {
      case TableChangedChoice::Keep:
        m_changedStamp.reset();
        return false;
      case TableChangedChoice::Reload:
        LoadFile(m_filePath);
        return false;
      case TableChangedChoice::Overwrite:
        break;  // saved over the file as it was found; a later write asks again
    }
  }
}

void TRansFrm::MouseDown(int button, int row, int column) {
  if (row < 0 || row >= m_grid.rows() || column < 0 || column >= m_grid.cols()) return;

  if (m_editor.visible) {
    if (row != m_curRow || column != m_curCol) CommitCellEdit();
    return;
  }

  if (button == kRightButton) {
    m_curCol = column;
    m_curRow = row;
    if (row == 0) m_view->showSortPopup();
  } else if (button == kLeftButton && row >= 1) {
    switch (static_cast<Column>(column)) {
      case Column::Use: {
        m_grid.setCurrent(row, column);
        Cell& cell = m_grid.current();
        cell.textColour = kWhite;
        cell.pictureAlignment = PictureAlignment::CenterCenter;
        if (cell.picture == Picture::Check) {
          cell.picture = Picture::Cleared;
          cell.text = "0";
        } else {
          cell.picture = Picture::Check;
          cell.text = "1";
        }
        break;
      }
      case Column::GainLoss:
      case Column::Formula:
      case Column::Name:
        m_grid.setCurrent(row, column);
        StartCellEdit();
        break;
      case Column::RowNumber:
      case Column::MassOffset:
        break;
    }
  }
  m_curCol = column;
  m_curRow = row;
}

void TRansFrm::StartCellEdit() {
  const int row = m_grid.row();
  const int column = m_grid.col();
  const Rect grid = m_view->gridRect();
  const Rect cell = m_view->cellRect(row, column);
  const int height = m_view->editorHeight();
  m_editor.geometry = Rect{grid.left + cell.left, grid.top + cell.top + cell.height / 2 - height / 2, cell.width, height};
  m_editor.text = m_grid.text(row, column);
  m_editor.visible = true;
  ++m_editor.focusRequests;
}

double TRansFrm::FormulaMass(const std::string& formula, bool average) {
  std::shared_ptr<host::FormulaMassCalculator> calculator;
  double total = 0;
  for (const chemistry::TransformationPart& part : chemistry::transformationParts(formula)) {
    const int32_t times = part.times();
    if (part.formula.empty()) continue;
    const std::string chemical(part.formula);
    if (!calculator) calculator = makeCalculator();
    double mass = calculator->CalculateMass(chemical, average ? kAverageOption : kCalculatorOption);
    if (mass == 0)
      throw platform::Error(platform::number(ScriptFailure::InvalidFormula), "The formula " + chemical + " is not a valid formula.");
    total += times * mass;
  }
  return total;
}

void TRansFrm::CommitCellEdit() {
  if (!m_editor.visible) return;
  if (m_curRow < 1 || m_curRow >= m_grid.rows() || m_curCol < 0 || m_curCol >= m_grid.cols()) {
    // The edited cell is gone: the text has nowhere to go, and an editor that can never
    // commit would hold the form.
    m_editor.visible = false;
    return;
  }
  try {
    const std::string typed = oneLineField(m_editor.text);
    m_grid.setText(m_curRow, m_curCol, typed);
    int16_t count = 0;
    std::string formula;
    const auto& locale = platform::currentLocale();
    if (m_curCol == col(Column::GainLoss)) {
      count = platform::localeToInt16(typed, locale);
      formula = m_grid.text(m_curRow, col(Column::Formula));
    } else if (m_curCol == col(Column::Formula)) {
      const std::string& countText = m_grid.text(m_curRow, col(Column::GainLoss));
      count = countText.empty() ? int16_t{0} : platform::localeToInt16(countText, locale);
      formula = typed;
    } else {
      m_editor.visible = false;
      return;
    }
    const double mass = FormulaMass(formula);
    m_grid.setText(m_curRow, col(Column::MassOffset), offsetText(count, mass));
    if (mass == 0) m_grid.setText(m_curRow, col(Column::Name), "");
    m_editor.visible = false;
  } catch (const platform::Error& e) {
    if (e.number() == platform::number(ScriptFailure::InvalidFormula)) {
      m_grid.setText(m_curRow, col(Column::MassOffset), "0");
      CommonFuct::ShowErrorMessage(e.description());
      m_editor.text = "O";
    } else if (e.number() == platform::number(platform::Failure::TypeMismatch)) {
      CommonFuct::ShowErrorMessage(e.description() + "  The entry must be a number.");
      m_editor.text = "1";
    } else {
      platform::toolkit().showPlainMessage(std::to_string(e.number()) + " " + e.description());
    }
    // The box took the keyboard: it goes back to the editor, still open, so that what the user
    // types next replaces the refused entry instead of going to the grid.
    ++m_editor.focusRequests;
  }
}

bool TRansFrm::endPendingEdit() {
  CommitCellEdit();
  return !m_editor.visible;
}

void TRansFrm::mnuInsert_Click() {
  if (!endPendingEdit() || m_curRow <= 0) return;
  try {
    m_grid.insertRow(m_curRow, "");
    m_grid.setText(m_curRow, col(Column::Use), "0");
    m_grid.setText(m_curRow, col(Column::GainLoss), "1");
    m_grid.setText(m_curRow, col(Column::Formula), "O");
    m_grid.setCurrent(m_curRow, col(Column::Use));
    m_grid.current().textColour = kWhite;
    RenumberRows();
  } catch (const platform::Error&) {
  }
}

void TRansFrm::mnuDelRow_Click() {
  if (!endPendingEdit() || m_curRow <= 0 || m_curRow >= m_grid.rows()) return;
  if (m_grid.dataRows() == 1) {
    // The grid keeps its last data row; its first four cells are emptied instead.
    for (int c = col(Column::RowNumber); c <= col(Column::Formula); ++c) m_grid.setText(1, c, "");
    return;
  }
  m_grid.removeRow(m_curRow);
}

void TRansFrm::mnuCutData_Click() {
  if (!endPendingEdit()) return;
  try {
    std::vector<std::string> buffer(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c) buffer[c] = m_grid.text(m_curRow, c);
    m_cutBuffer = std::move(buffer);
    // The empty row goes in before the cut one is removed, so that the only data row can be
    // cut as well: the grid never gives up its last data row.
    m_grid.insertRow(m_curRow, "");
    m_grid.removeRow(m_curRow + 1);
    RenumberRows();
  } catch (const platform::Error&) {
  }
}

void TRansFrm::mnuPasteData_Click() {
  if (!endPendingEdit()) return;
  try {
    if (m_cutBuffer.empty()) throw platform::makeError(platform::Failure::InvalidArgument, "nothing cut");
    m_grid.insertRow(m_curRow, joinTabbed(m_cutBuffer));
    if (m_cutBuffer[col(Column::Use)] == "1") {
      m_grid.setCurrent(m_curRow, col(Column::Use));
      Cell& cell = m_grid.current();
      cell.textColour = kWhite;
      cell.picture = Picture::Check;
      cell.pictureAlignment = PictureAlignment::CenterCenter;
    }
    RenumberRows();
  } catch (const platform::Error&) {
    CommonFuct::ShowErrorMessage(kPasteMessage);
  }
}

void TRansFrm::sortBy(SortOrder order) {
  if (!endPendingEdit()) return;
  try {
    m_grid.setCurrent(m_grid.row(), m_curCol);
    m_grid.sort(m_curCol, order);
    RenumberRows();
  } catch (const platform::Error&) {
  }
}

void TRansFrm::setUsePicture(int row, Picture picture) {
  m_grid.setCurrent(row, col(Column::Use));
  Cell& cell = m_grid.current();
  cell.picture = picture;
  cell.pictureAlignment = PictureAlignment::CenterCenter;
}

void TRansFrm::mnuUseAll_Click() {
  if (!endPendingEdit()) return;
  try {
    for (int r = 1; r < m_grid.rows(); ++r) {
      if (m_grid.text(r, col(Column::Use)) != "0") continue;
      setUsePicture(r, Picture::Check);
      m_grid.setText(r, col(Column::Use), "1");
    }
  } catch (const platform::Error&) {
  }
}

void TRansFrm::mnuNone_Click() {
  if (!endPendingEdit()) return;
  try {
    for (int r = 1; r < m_grid.rows(); ++r) {
      if (m_grid.text(r, col(Column::Use)) != "1") continue;
      setUsePicture(r, Picture::None);
      m_grid.setText(r, col(Column::Use), "0");
    }
  } catch (const platform::Error&) {
  }
}

int TRansFrm::rowWithChange(int16_t count, const std::string& offset) const {
  const auto& locale = platform::currentLocale();
  const int rows = m_grid.rows();
  for (int r = 1; r < rows; ++r) {
    const std::string& text = m_grid.text(r, col(Column::GainLoss));
    if (text.empty()) continue;
    if (platform::localeNumber(text, locale) == count && m_grid.text(r, col(Column::MassOffset)) == offset) return r;
  }
  return 0;
}

void TRansFrm::appendEntryRow(const std::string& formula, int16_t count, const std::string& offset,
                              const std::string& name, bool used) {
  m_grid.addRow(joinTabbed({"", used ? "1" : "0", std::to_string(count), formula, offset, name}));
  m_grid.setCurrent(m_grid.rows() - 1, col(Column::Use));
  Cell& cell = m_grid.current();
  cell.textColour = kWhite;
  cell.pictureAlignment = PictureAlignment::CenterCenter;
  cell.picture = used ? Picture::Check : Picture::Cleared;
}

bool TRansFrm::removeEmptyFirstRow() {
  if (m_grid.rows() > 1 && m_grid.text(1, col(Column::MassOffset)).empty() && m_grid.text(1, col(Column::Name)).empty()) {
    m_grid.removeRow(1);
    return true;
  }
  return false;
}

void TRansFrm::AddPresets(const std::vector<Preset>& list, std::size_t* failedEntry) {
  std::shared_ptr<host::FormulaMassCalculator> calculator;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (failedEntry) *failedEntry = i;
    const Preset& entry = list[i];
    if (!calculator) calculator = makeCalculator();
    const double mass = calculator->CalculateMass(entry.formula, kCalculatorOption);
    if (mass == 0) throw platform::Error(platform::number(ScriptFailure::InvalidFormula), "The formula is not valid.");
    const std::string offset = offsetText(entry.count, mass);
    if (rowWithChange(entry.count, offset) != 0) continue;
    appendEntryRow(entry.formula, entry.count, offset, entry.name, false);
  }
  removeEmptyFirstRow();
  RenumberRows();
}

std::vector<EntryPlace> TRansFrm::AddEntries(const std::vector<TableEntry>& entries, bool used) {
  // Every offset first: a formula the calculator rejects leaves the table as it was.
  std::vector<std::string> offsets;
  offsets.reserve(entries.size());
  for (const TableEntry& entry : entries) offsets.push_back(offsetText(entry.count, FormulaMass(entry.formula)));
  std::vector<EntryPlace> places;
  places.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TableEntry& entry = entries[i];
    const std::string& offset = offsets[i];
    if (const int row = rowWithChange(entry.count, offset); row != 0) {
      places.push_back({row, false, offset});
      continue;
    }
    appendEntryRow(entry.formula, entry.count, offset, entry.name, used);
    places.push_back({m_grid.rows() - 1, true, offset});
  }
  if (removeEmptyFirstRow())
    for (auto& place : places) --place.row;
  RenumberRows();
  return places;
}

bool TRansFrm::mnuPhaseOne_Click() {
  if (!endPendingEdit()) return false;
  const auto& list = PhaseOnePresets();
  std::size_t entry = 0;
  try {
    AddPresets(list, &entry);
    return true;
  } catch (const platform::Error&) {
    const Preset& failed = list[std::min(entry, list.size() - 1)];
    CommonFuct::ShowErrorMessage(std::string(failed.formula) + " is not a valid formula.");
    return false;
  }
}

bool TRansFrm::mnuPhaseTwo_Click() {
  if (!endPendingEdit()) return false;
  try {
    AddPresets(PhaseTwoPresets());
    return true;
  } catch (const platform::Error&) {
    return false;
  }
}

}  // namespace orvalis
