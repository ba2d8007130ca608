#include "transformations/qt/GridModel.h"

#include <QColor>
#include <QPainter>

namespace orvalis {
namespace {

constexpr int kPictureSize = 10;

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QPixmap drawPicture(bool check) {
  QPixmap pixmap(kPictureSize, kPictureSize);
  pixmap.fill(Qt::white);
  if (check) {
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    // Two strokes, two pixels thick: down to the foot, then up to the right.
    for (int dy = 0; dy < 2; ++dy) {
      p.drawLine(1, 4 + dy, 3, 6 + dy);
      p.drawLine(3, 6 + dy, 8, 1 + dy);
    }
  }
  return pixmap;
}

}  // namespace

QPixmap checkPixmap() { return drawPicture(true); }

QPixmap clearedPixmap() { return drawPicture(false); }

PictureDelegate::PictureDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_check(checkPixmap()), m_cleared(clearedPixmap()) {}

GridModel::GridModel(Grid& grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid), m_rows(grid.dataRows()) {}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_grid.cols(); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_grid.dataRows()) return {};
  const Cell& cell = m_grid.cell(index.row() + 1, index.column());
  switch (role) {
    case Qt::DisplayRole:
      return qs(cell.text);
    case Qt::ForegroundRole:
      if (cell.textColour) return QColor(cell.textColour->r, cell.textColour->g, cell.textColour->b);
      return {};
    case PictureRole:
      return static_cast<int>(cell.picture);
    case PictureAlignmentRole:
      return static_cast<int>(cell.pictureAlignment);
    default:
      return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= m_grid.cols()) return {};
    return qs(m_grid.text(0, section));
  }
  if (section < 0 || section >= m_grid.dataRows()) return {};
  return qs(m_grid.text(section + 1, 0));
}

void GridModel::refresh() {
  if (m_rows != m_grid.dataRows()) {
    beginResetModel();
    m_rows = m_grid.dataRows();
    endResetModel();
    return;
  }
  if (m_rows == 0) return;
  emit dataChanged(index(0, 0), index(m_rows - 1, m_grid.cols() - 1));
  emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

void PictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const auto picture = static_cast<Picture>(index.data(PictureRole).toInt());
  if (picture == Picture::None) return;
  const QPixmap& pixmap = picture == Picture::Check ? m_check : m_cleared;
  QRect target(option.rect.topLeft(), pixmap.size());
  if (static_cast<PictureAlignment>(index.data(PictureAlignmentRole).toInt()) == PictureAlignment::CenterCenter) {
    target.moveCenter(option.rect.center());
  }
  painter->drawPixmap(target, pixmap);
}

}  // namespace orvalis
