#pragma once
// The bio-transformation editor's table and handlers, without a toolkit: a window shows the
// grid and the in-cell editor and passes the user's presses and menu choices in.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/DataFolderService.h"
#include "platform/Error.h"
#include "transformations/Grid.h"
#include "settings/MProcPrefs.h"

namespace orvalis {


/// The columns of the table.
enum class Column : int { RowNumber = 0, Use = 1, GainLoss = 2, Formula = 3, MassOffset = 4, Name = 5 };
inline constexpr int kColumnCount = 6;
/// The error number of a save that found the table changed by another program.
inline constexpr int kTableChanged = 124;
constexpr int col(Column c) noexcept { return static_cast<int>(c); }

/// The titles of row 0; their blanks set the column widths.
const std::vector<std::string>& TitleTexts();

/// Mouse buttons as the press handler numbers them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

/// A rectangle in the units of the view that reports it.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// What the user wants done with a table that another program saved after the form read it.
enum class TableChangedChoice { Keep, Reload, Overwrite };

/// What the editor needs of the window that shows it.
class TRansFrmView {
 public:
  virtual ~TRansFrmView() = default;
  /// Asked when a save finds the file changed since it was read; `path` names it. Without a
  /// window to ask in, the message is shown and the table is kept unsaved.
  virtual TableChangedChoice askTableChanged(const std::string& path);
  /// The grid's rectangle within the form.
  virtual Rect gridRect() const = 0;
  /// The rectangle of a cell within the grid.
  virtual Rect cellRect(int row, int col) const = 0;
  /// The in-cell editor's own height, in the same units.
  virtual int editorHeight() const = 0;
  /// Shows the items of the "&Sort" menu as a popup at the pointer; returns when it closes
  /// (a chosen item has called its handler by then).
  virtual void showSortPopup() = 0;
};

/// A view without a window: the form layout in twips, cell rectangles from the column widths
/// of the titles, no scrolling; the popup only counts its calls.
class TwipsView : public TRansFrmView {
 public:
  explicit TwipsView(int averageCharTwips = 90, int rowTwips = 240) : m_charTwips(averageCharTwips), m_rowTwips(rowTwips) {}
  Rect gridRect() const override;
  Rect cellRect(int row, int col) const override;
  int editorHeight() const override;
  void showSortPopup() override { ++popups; }
  int popups = 0;  ///< showSortPopup calls

 private:
  int m_charTwips;
  int m_rowTwips;
};

/// The in-cell editor textEdTxt as the handlers see it.
struct CellEditor {
  bool visible = false;  ///< an edit is in progress exactly while visible
  std::string text;      ///< the text the user typed (the window keeps it up to date)
  Rect geometry;         ///< within the form, in the view's units
  int focusRequests = 0; ///< times the editor was asked to take the keyboard focus
};

/// One entry of a preset list.
struct Preset {
  const char* formula;  ///< chemical formula, as written into the formula cell
  int16_t count;        ///< times gained (positive) or lost (negative)
  const char* name;     ///< the transformation's name
};
const std::vector<Preset>& PhaseOnePresets();
const std::vector<Preset>& PhaseTwoPresets();

/// A row to add as the presets are added, with a name of its own.
struct TableEntry {
  std::string formula;  ///< formula in the table's grammar (chemistry/TransformationFormula.h)
  int16_t count = 1;    ///< times gained (positive) or lost (negative)
  std::string name;     ///< the transformation's name
};

/// Where an added entry stands in the table.
struct EntryPlace {
  int row;             ///< its row after the addition
  bool added;          ///< false: `row` already held the same count and offset text
  std::string offset;  ///< the entry's offset text
};

/// The form TRansFrm: the grid MSFlexGrid1, the in-cell editor textEdTxt, the form members and
/// the event handlers of the editor.
class TRansFrm {
 public:
  /// A new form: the title row and one empty data row. `view` must outlive the form; without
  /// one the form uses a TwipsView of its own.
  explicit TRansFrm(TRansFrmView* view = nullptr);

  /// The Load event: the file in the base folder of the data-folder service. A missing or empty
  /// file, or no base folder, ends it silently, leaving the new-form state and m_curRow 0. A file
  /// that is there but cannot be read is shown as an error and leaves no table (loadFailed()),
  /// so that no save writes an empty table over it.
  void Load();
  /// The same with a given file path in place of the data-folder service.
  void LoadFile(const std::string& filePath);
  /// The transformations file in the base folder of the data-folder service. @throw Error
  std::string TableFilePath();

  /// Replaces the grid's rows by the file's (title line skipped). @throw Error when the file
  /// cannot be read at all; later failures are reported to the user and stop the reading.
  void ReadFromFile(const std::string& filePath);
  /// Ends an edit, checks the table and replaces the file whole, under the table's lock.
  /// @throw Error 123 for an empty cell in columns 2 to 5; kTableChanged when another program
  /// saved the file after it was read (nothing written); file failures with the old file left as
  /// it was.
  void SaveToFile();
  /// Column 0 of every data row gets its row number.
  void RenumberRows();

  /// "&Save": true when the form closes; on failure the message is shown and it stays open.
  /// A file another program changed since it was read is saved over only when the view's
  /// question says so; "reload" reads it again and keeps the form open.
  bool SaveBtn_Click();
  /// "Cancel" and the close box: closes without saving.
  void CloseBtn_Click() { m_closed = true; }
  bool closed() const noexcept { return m_closed; }

  /// A press on the grid with `button` on cell (row, col) (row 0 the title row).
  void MouseDown(int button, int row, int col);
  void StartCellEdit();
  /// Ends an edit in progress; its failures are reported here and never passed on.
  void CommitCellEdit();
  void textEdTxt_Click() { CommitCellEdit(); }

  // Every row operation first ends an edit in progress, as a press elsewhere does, so that the
  // typed text lands in the cell it was opened on; while the entry is refused the operation
  // does not run.
  void mnuInsert_Click();
  void mnuDelRow_Click();
  void mnuCutData_Click();
  void mnuPasteData_Click();
  void mnuAscending_Click() { sortBy(SortOrder::Ascending); }
  void mnuDescending_Click() { sortBy(SortOrder::Descending); }
  void mnuUseAll_Click();
  void mnuNone_Click();
  /// The preset lists; true when the whole list was added.
  bool mnuPhaseOne_Click();
  bool mnuPhaseTwo_Click();
  /// The hidden "&Combinations (Phase I and II)" item has no action.
  void mnuCombinations_Click() {}

  /// Adds a preset list. @throw Error at the entry that fails (its index in `failedEntry`);
  /// the rows added before stay, row 1 is not removed and nothing is renumbered.
  void AddPresets(const std::vector<Preset>& list, std::size_t* failedEntry = nullptr);

  /// Adds entries by the presets' duplicate rule (same count, same offset text), in use or not;
  /// rows already there stay as they are. Ends as a preset list ends (the empty first row of a
  /// new table removed, rows renumbered). @throw Error 10 for a formula the calculator rejects
  /// (nothing added then), 13 for a count cell that is no number.
  std::vector<EntryPlace> AddEntries(const std::vector<TableEntry>& entries, bool used);

  /// The mass of a formula by the table's grammar (chemistry/TransformationFormula.h): parts
  /// joined by "+" or "-", "n*" multipliers.
  /// `average`: standard atomic weights instead of the editor's monoisotopic masses.
  /// @throw Error 10 for a part the calculator rejects, 6 for a multiplier beyond 16 bits.
  static double FormulaMass(const std::string& formula, bool average = false);

  Grid& grid() noexcept { return m_grid; }
  const Grid& grid() const noexcept { return m_grid; }
  CellEditor& editor() noexcept { return m_editor; }
  const CellEditor& editor() const noexcept { return m_editor; }
  int32_t curRow() const noexcept { return m_curRow; }
  int32_t curCol() const noexcept { return m_curCol; }
  /// True when the last Load or LoadFile found a file it could not read (a folder, no
  /// permission, a FIFO, ...): the form then holds no table, and SaveToFile refuses to write one
  /// over the file.
  bool loadFailed() const noexcept { return m_loadFailure.has_value(); }
  const std::string& filePath() const noexcept { return m_filePath; }
  const std::vector<std::string>& cutBuffer() const noexcept { return m_cutBuffer; }

 private:
  /// Commits an edit in progress; false while the editor stays open with a refused entry.
  bool endPendingEdit();
  void sortBy(SortOrder order);
  void setUsePicture(int row, Picture picture);
  /// The first data row with this count and offset text, 0 when none (rows without a count are passed over).
  int rowWithChange(int16_t count, const std::string& offset) const;
  /// Appends a row of the presets' form, its "Use ?" cell showing `used`.
  void appendEntryRow(const std::string& formula, int16_t count, const std::string& offset, const std::string& name,
                      bool used);
  /// A new table's empty first row goes (no offset and no name); true when it went.
  bool removeEmptyFirstRow();

  /// Who the table file is on disk: it differs once another program replaced or rewrote it.
  struct FileStamp {
    bool present = false;
    unsigned long long dev = 0, ino = 0, size = 0;
    long long mtimeNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
  };
  static FileStamp stampOf(const std::string& path);

  std::unique_ptr<TwipsView> m_ownView;
  TRansFrmView* m_view;
  Grid m_grid;
  CellEditor m_editor;
  std::shared_ptr<host::DataFolderService> m_dataFolder;
  std::string m_filePath;
  // 32 bits: nothing in the file limits a table to 32,767 rows.
  int32_t m_curRow = 0;
  int32_t m_curCol = 0;
  std::vector<std::string> m_cutBuffer;
  bool m_closed = false;
  /// The failure of the last load, when the file was there but could not be read.
  std::optional<platform::Error> m_loadFailure;
  /// The file as the last load or save left it; none before the first.
  std::optional<FileStamp> m_readStamp;
  /// The file as a save found it changed, for an overwrite the user then chooses.
  std::optional<FileStamp> m_changedStamp;
};

}  // namespace orvalis
