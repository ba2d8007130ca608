#pragma once
// The Qt face of the editor's grid: a table model over orvalis::Grid and the delegate that
// draws the use cell's centred pictures.

#include <QAbstractTableModel>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "transformations/Grid.h"

namespace orvalis {

/// Data roles beyond Qt's own.
enum GridRole {
  PictureRole = Qt::UserRole + 1,  ///< orvalis::Picture as an int
  PictureAlignmentRole,            ///< orvalis::PictureAlignment as an int
};

/// The data rows of the grid as model rows (model row r is grid row r + 1); the title row is
/// the horizontal header and column 0 the vertical header (its model column stays hidden).
class GridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GridModel(Grid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  /// Tells the views that the grid changed: a reset when the number of rows changed, else
  /// dataChanged over every cell (which keeps the scroll position).
  void refresh();

 private:
  Grid& m_grid;
  int m_rows;
};

/// The check picture (a 10 x 10 black check mark on white) and the cleared one (plain white).
QPixmap checkPixmap();
QPixmap clearedPixmap();

/// Draws a cell as usual and then its picture, centred when its alignment says so.
class PictureDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit PictureDelegate(QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QPixmap m_check;    ///< the picture of ChckPct
  QPixmap m_cleared;  ///< the picture of ClPct
};

}  // namespace orvalis
