#include "transformations/qt/TRansFrmWindow.h"

#include <QAction>
#include <QStyle>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <vector>

#include "transformations/qt/GridModel.h"
#include "ui/Twips.h"

namespace orvalis {
namespace {

// Form layout, in twips.
constexpr int kFormWidth = 7245;
constexpr int kFormHeight = 7110;
constexpr int kEditorHeightTwips = 285;
constexpr int kRowTwips = 240;

int buttonNumber(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;
  }
}

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

}  // namespace

TRansFrmWindow::TRansFrmWindow(QWidget* owner, bool load)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_form(this) {
  setObjectName("TRansFrm");
  setWindowTitle("Bio-Transformations");

  m_menuBar = new QMenuBar(this);
  m_menuBar->setNativeMenuBar(false);

  m_view = new QTableView(this);
  m_view->setObjectName("MSFlexGrid1");
  m_model = new GridModel(m_form.grid(), this);
  m_view->setModel(m_model);
  m_view->setItemDelegate(new PictureDelegate(m_view));
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->setSelectionMode(QAbstractItemView::NoSelection);
  m_view->setCornerButtonEnabled(false);
  m_view->setWordWrap(false);
  // The in-cell editor is placed over the cell as the press found it: the view must not scroll
  // the cell elsewhere when it becomes the current one.
  m_view->setAutoScroll(false);
  m_view->setColumnHidden(col(Column::RowNumber), true);
  m_view->horizontalHeader()->setSectionsClickable(false);
  m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_view->horizontalHeader()->setHighlightSections(false);
  m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_view->verticalHeader()->setDefaultSectionSize(ui::twipsToPixels(kRowTwips));
  m_view->verticalHeader()->setSectionsClickable(false);
  m_view->verticalHeader()->setHighlightSections(false);
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->viewport()->installEventFilter(this);
  m_view->horizontalHeader()->viewport()->installEventFilter(this);
  m_view->verticalHeader()->viewport()->installEventFilter(this);

  m_editor = new QLineEdit(this);
  m_editor->setObjectName("textEdTxt");
  m_editor->hide();
  m_editor->installEventFilter(this);
  connect(m_editor, &QLineEdit::returnPressed, this, [this] { run([this] { m_form.CommitCellEdit(); }); });

  m_closeBtn = new QPushButton("Cancel", this);
  m_closeBtn->setObjectName("CloseBtn");
  m_saveBtn = new QPushButton("&Save", this);
  m_saveBtn->setObjectName("SaveBtn");
  // Enter in the in-cell editor must not press a button.
  for (QPushButton* b : {m_closeBtn, m_saveBtn}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(m_closeBtn, &QPushButton::clicked, this, [this] {
    m_form.CloseBtn_Click();
    reject();
  });
  connect(m_saveBtn, &QPushButton::clicked, this, [this] {
    bool saved = false;
    run([&] { saved = m_form.SaveBtn_Click(); });
    if (saved) accept();
  });

  createActions();
  layoutControls();

  if (load) run([this] { m_form.Load(); });
  else syncView();
}

TRansFrmWindow::~TRansFrmWindow() {
  // The grid goes with m_form before QDialog's destructor hides the view, which would ask the
  // model for header texts once more.
  m_view->setModel(nullptr);
  delete m_model;
}

void TRansFrmWindow::createActions() {
  auto item = [this](QMenu* menu, const char* text, const char* name, void (TRansFrm::*handler)()) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, handler] { run([this, handler] { (m_form.*handler)(); }); });
    return action;
  };

  QMenu* addTr = m_menuBar->addMenu("Add Bio-&Transformations");
  addTr->setObjectName("mnuAddTr");
  QAction* phaseOne = addTr->addAction("&Phase I");
  phaseOne->setObjectName("mnuPhaseOne");
  connect(phaseOne, &QAction::triggered, this, [this] { run([this] { m_form.mnuPhaseOne_Click(); }); });
  QAction* phaseTwo = addTr->addAction("Phase &II");
  phaseTwo->setObjectName("mnuPhaseTwo");
  connect(phaseTwo, &QAction::triggered, this, [this] { run([this] { m_form.mnuPhaseTwo_Click(); }); });
  QAction* combinations = item(addTr, "&Combinations (Phase I and II)", "mnuCombinations", &TRansFrm::mnuCombinations_Click);
  combinations->setVisible(false);

  QMenu* editTable = m_menuBar->addMenu("&Edit Table");
  editTable->setObjectName("mnuEditTable");
  item(editTable, "&Insert Row", "mnuInsert", &TRansFrm::mnuInsert_Click);
  item(editTable, "&Delete Row", "mnuDelRow", &TRansFrm::mnuDelRow_Click);
  item(editTable, "&Cut Data", "mnuCutData", &TRansFrm::mnuCutData_Click);
  item(editTable, "&Paste Data", "mnuPasteData", &TRansFrm::mnuPasteData_Click);

  m_sortMenu = m_menuBar->addMenu("&Sort");
  m_sortMenu->setObjectName("mnuSort");
  m_sortMenu->menuAction()->setVisible(false);
  item(m_sortMenu, "&Ascending", "mnuAscending", &TRansFrm::mnuAscending_Click);
  item(m_sortMenu, "&Descending", "mnuDescending", &TRansFrm::mnuDescending_Click);
  item(m_sortMenu, "Select &All", "mnuUseAll", &TRansFrm::mnuUseAll_Click);
  item(m_sortMenu, "Select &None", "mnuNone", &TRansFrm::mnuNone_Click);
}

void TRansFrmWindow::layoutControls() {
  // The form's twips positions are those of its client area, below the menu bar.
  const int top = m_menuBar->sizeHint().height();
  const QRect form = ui::twipsRect(0, 0, kFormWidth, kFormHeight);
  m_menuBar->setGeometry(0, 0, form.width(), top);
  m_view->setGeometry(ui::twipsRect(360, 240, 6495, 5535).translated(0, top));
  m_editor->setGeometry(ui::twipsRect(120, 1080, 1695, kEditorHeightTwips).translated(0, top));
  m_closeBtn->setGeometry(ui::twipsRect(5400, 6000, 1335, 375).translated(0, top));
  m_saveBtn->setGeometry(ui::twipsRect(5400, 6480, 1335, 375).translated(0, top));
  setFixedSize(form.width(), form.height() + top);
}

namespace {

/// The width of the widest of a column's texts. Shaping every cell of a long table costs more
/// than loading it, so an ASCII text is taken as the sum of its characters' advances (a table of
/// 128), which is its width without kerning: the grid's fonts kern pairs closer, never apart, so
/// the sum is never short of what the cell draws. Other texts are measured whole.
class WidestText {
 public:
  explicit WidestText(const QFont& font) : m_font(font) {
    const QFontMetricsF exact(font);
    for (int c = 0; c < 128; ++c) m_advance[c] = exact.horizontalAdvance(QChar(c));
  }

  void add(const std::string& text) {
    double sum = 0;
    for (const char ch : text) {
      const auto byte = static_cast<unsigned char>(ch);
      if (byte >= 128) {
        m_widest = std::max(m_widest, m_font.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
        return;
      }
      sum += m_advance[byte];
    }
    m_widestSum = std::max(m_widestSum, sum);
  }

  int width() const { return std::max(m_widest, static_cast<int>(std::ceil(m_widestSum))); }

 private:
  QFontMetrics m_font;
  double m_advance[128] = {};
  double m_widestSum = 0;
  int m_widest = 0;
};

}  // namespace

void TRansFrmWindow::fitColumns() {
  // Each column at least as wide as its title (leading blanks included, as the title row shows
  // them) and as wide as its widest cell, so that every formula and name shows whole; where the
  // grid has room left, as wide as its title with its trailing blanks. A table wider than the
  // grid scrolls. The last column, the names, takes what is left; its blanks ask for nothing.
  fitRowNumbers();
  const QHeaderView* header = m_view->horizontalHeader();
  const QFontMetrics titleFont(header->font());
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
  // The item view's text margin on each side, and a pixel for the grid line.
  const int cellMargins = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 1;
  int room = m_view->width() - 2 * m_view->frameWidth() - m_view->verticalHeader()->width() -
             m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
  const auto& titles = TitleTexts();
  const Grid& grid = m_form.grid();
  const int last = kColumnCount - 1;
  std::vector<int> widths(kColumnCount, 0), padded(kColumnCount, 0);
  for (int c = 1; c < kColumnCount; ++c) {
    QString title = QString::fromStdString(titles[c]);
    padded[c] = c == last ? 0 : titleFont.horizontalAdvance(title) + margins;
    while (title.endsWith(QLatin1Char(' '))) title.chop(1);
    WidestText widest(m_view->font());
    for (int r = 1; r < grid.rows(); ++r) widest.add(grid.text(r, c));
    widths[c] = std::max(titleFont.horizontalAdvance(title) + margins, grid.rows() > 1 ? widest.width() + cellMargins : 0);
    room -= widths[c];
  }
  // The trailing blanks of the titles, each column by the same share of what it lacks, as far
  // as the room goes.
  int lacking = 0;
  for (int c = 1; c < kColumnCount; ++c) lacking += std::max(0, padded[c] - widths[c]);
  if (lacking > 0 && room > 0) {
    const double share = std::min(1.0, static_cast<double>(room) / lacking);
    for (int c = 1; c < kColumnCount; ++c) widths[c] += static_cast<int>(std::max(0, padded[c] - widths[c]) * share);
  }
  // Stretched, the names would be cut at the grid's edge once the table is wider than the grid.
  m_view->horizontalHeader()->setStretchLastSection(room >= 0);
  for (int c = 1; c < kColumnCount; ++c)
    if (m_view->columnWidth(c) != widths[c]) m_view->setColumnWidth(c, widths[c]);
}

void TRansFrmWindow::fitRowNumbers() {
  // As wide as the longest row number, three digits at least, so that the widths of the columns
  // stay as they were laid out until the table reaches a thousand rows.
  QHeaderView* rows = m_view->verticalHeader();
  const int margin = rows->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows);
  const QString widest = QString::number(std::max(999, m_form.grid().dataRows()));
  const int width = QFontMetrics(rows->font()).horizontalAdvance(widest) + 2 * margin + 2;
  if (rows->width() != width) rows->setFixedWidth(width);
}

void TRansFrmWindow::run(const std::function<void()>& handler) {
  if (m_form.editor().visible) m_form.editor().text = m_editor->text().toStdString();
  handler();
  syncView();
}

void TRansFrmWindow::syncView() {
  m_model->refresh();
  const CellEditor& state = m_form.editor();
  // The in-cell editor lies where the form placed it over a cell: the columns keep their widths
  // while it is open.
  if (state.visible) fitRowNumbers();
  else fitColumns();
  if (state.visible) {
    m_editor->setGeometry(toQRect(state.geometry));
    if (m_editor->text().toStdString() != state.text) m_editor->setText(QString::fromStdString(state.text));
    m_editor->show();
    m_editor->raise();
    if (state.focusRequests != m_focusRequests) {
      m_focusRequests = state.focusRequests;
      m_editor->setFocus();
      m_editor->selectAll();
    }
  } else {
    m_editor->hide();
  }
  const Grid& grid = m_form.grid();
  if (grid.row() >= 1 && grid.row() < grid.rows()) {
    m_view->selectionModel()->setCurrentIndex(m_model->index(grid.row() - 1, grid.col()), QItemSelectionModel::NoUpdate);
  }
}

bool TRansFrmWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_editor) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_editor->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      run([this] { m_form.textEdTxt_Click(); });
    }
    return QDialog::eventFilter(watched, event);
  }
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) {
    return QDialog::eventFilter(watched, event);
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint pos = mouse->position().toPoint();
  int row = -1;
  int column = -1;
  if (watched == m_view->viewport()) {
    const QModelIndex index = m_view->indexAt(pos);
    if (index.isValid()) row = index.row() + 1, column = index.column();
  } else if (watched == m_view->horizontalHeader()->viewport()) {
    column = m_view->horizontalHeader()->logicalIndexAt(pos);
    if (column >= 0) row = 0;
  } else if (watched == m_view->verticalHeader()->viewport()) {
    const int section = m_view->verticalHeader()->logicalIndexAt(pos);
    if (section >= 0) row = section + 1, column = col(Column::RowNumber);
  } else {
    return QDialog::eventFilter(watched, event);
  }
  if (row >= 0 && column >= 0) {
    const int button = buttonNumber(mouse->button());
    run([&] { m_form.MouseDown(button, row, column); });
  }
  return true;  // the grid's own selection and header handling stay out of it
}

void TRansFrmWindow::closeEvent(QCloseEvent* event) {
  m_form.CloseBtn_Click();
  QDialog::closeEvent(event);
}

void TRansFrmWindow::keyPressEvent(QKeyEvent* event) {
  // Escape would close the form and lose the table; only "Cancel" and the close box do that.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

Rect TRansFrmWindow::gridRect() const {
  const QRect g = m_view->geometry();
  return Rect{g.left(), g.top(), g.width(), g.height()};
}

Rect TRansFrmWindow::cellRect(int row, int column) const {
  QRect r;
  const QPoint origin = m_view->viewport()->geometry().topLeft();
  if (row >= 1) {
    r = m_view->visualRect(m_model->index(row - 1, column)).translated(origin);
  } else {
    const QHeaderView* header = m_view->horizontalHeader();
    r = QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height())
            .translated(header->geometry().topLeft());
  }
  return Rect{r.left(), r.top(), r.width(), r.height()};
}

int TRansFrmWindow::editorHeight() const { return ui::twipsToPixels(kEditorHeightTwips); }

void TRansFrmWindow::showSortPopup() { m_sortMenu->exec(QCursor::pos()); }

TableChangedChoice TRansFrmWindow::askTableChanged(const std::string& path) {
  QMessageBox box(this);
  box.setWindowTitle(windowTitle());
  box.setIcon(QMessageBox::Warning);
  box.setTextFormat(Qt::PlainText);
  box.setText("Another program saved the transformation table after it was opened here:\n" + QString::fromStdString(path));
  box.setInformativeText("Reload it and lose the changes made here, or save over it and lose the other program's?");
  QPushButton* reload = box.addButton("&Reload", QMessageBox::DestructiveRole);
  QPushButton* overwrite = box.addButton("&Overwrite", QMessageBox::AcceptRole);
  QPushButton* keep = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(keep);
  box.setEscapeButton(keep);
  box.exec();
  if (box.clickedButton() == reload) return TableChangedChoice::Reload;
  if (box.clickedButton() == overwrite) return TableChangedChoice::Overwrite;
  return TableChangedChoice::Keep;
}

}  // namespace orvalis
