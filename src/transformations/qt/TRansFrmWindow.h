#pragma once
// The window of the bio-transformation editor: grid view, in-cell editor, menus and buttons
// over the toolkit-free TRansFrm.

#include <QDialog>
#include <functional>
#include <string>

#include "transformations/TRansFrm.h"

class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableView;

namespace orvalis {

class GridModel;

/// The modal dialog "Bio-Transformations". Presses on the grid and menu choices go to the
/// TRansFrm handlers; after each one the view is brought up to date with the core.
class TRansFrmWindow : public QDialog, private TRansFrmView {
  Q_OBJECT

 public:
  /// Creates the window; `load` runs the Load event (the file of the data-folder service).
  explicit TRansFrmWindow(QWidget* owner = nullptr, bool load = true);
  ~TRansFrmWindow() override;

  TRansFrm& form() noexcept { return m_form; }
  QTableView* gridView() const noexcept { return m_view; }
  QLineEdit* cellEditor() const noexcept { return m_editor; }
  QMenu* sortMenu() const noexcept { return m_sortMenu; }
  GridModel* model() const noexcept { return m_model; }

  /// Runs a handler of the form with the editor's text handed in and the view updated after.
  void run(const std::function<void()>& handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Rect gridRect() const override;
  Rect cellRect(int row, int col) const override;
  int editorHeight() const override;
  void showSortPopup() override;
  TableChangedChoice askTableChanged(const std::string& path) override;

  void createActions();
  void layoutControls();
  void fitColumns();
  void fitRowNumbers();
  void syncView();

  TRansFrm m_form;
  QMenuBar* m_menuBar = nullptr;
  QMenu* m_sortMenu = nullptr;
  QTableView* m_view = nullptr;
  GridModel* m_model = nullptr;
  QLineEdit* m_editor = nullptr;
  QPushButton* m_closeBtn = nullptr;
  QPushButton* m_saveBtn = nullptr;
  int m_focusRequests = 0;
};

}  // namespace orvalis
