#include "MethodViewer.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "MethodContents.h"
#include "host/sim/MethodFile.h"
#include "plot/qt/TransitionMapWidget.h"

namespace velmora {
namespace {

QTableWidgetItem* cell(const std::string& text, bool number) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QTableWidget* makeTable(const QStringList& headers, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->setVisible(false);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

// The window's default size, and the table's and the picture's shares of it.
constexpr int kWindowWidth = 1180;
constexpr int kWindowHeight = 640;
constexpr int kTableWidth = 560;
constexpr int kMapWidth = 620;
// What a window manager's frame usually takes: the title bar, and the border on each side.
constexpr int kFrameTitle = 32;
constexpr int kFrameBorder = 4;

// Width of a table that shows all its columns: the columns as wide as their contents, the frame,
// and room for the vertical scroll bar that a long method brings.
int fullWidth(QTableWidget& table) {
  table.resizeColumnsToContents();
  return table.horizontalHeader()->length() + 2 * table.frameWidth() +
         table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
}

}  // namespace

MethodViewer::MethodViewer(std::shared_ptr<const host::sim::AcqMethod> method, const QString& path, QWidget* parent)
    : QWidget(parent, Qt::Window), m_method(std::move(method)) {
  setObjectName(QStringLiteral("MethodViewer"));
  setAttribute(Qt::WA_DeleteOnClose);
  const QString name = QFileInfo(path).completeBaseName();
  setWindowTitle(QStringLiteral("%1 - Method").arg(QFileInfo(path).fileName()));

  auto* layout = new QVBoxLayout(this);
  m_summary = new QLabel(this);
  m_summary->setObjectName(QStringLiteral("MethodSummary"));
  m_summary->setText(QStringLiteral("%1\nDuration: %2 min    Instrument: %3 (CE %4 to %5)")
                         .arg(path, QString::fromStdString(fixedText(m_method->duration, 3)),
                              QString::fromStdString(m_method->instrument->model),
                              QString::fromStdString(fixedText(m_method->instrument->ceMin, 1)),
                              QString::fromStdString(fixedText(m_method->instrument->ceMax, 1))));
  m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_summary);

  auto* split = new QSplitter(Qt::Horizontal, this);
  m_tabs = new QTabWidget(split);
  m_ranges = makeTable({QStringLiteral("Period"), QStringLiteral("Experiment"), QStringLiteral("Scan"), QStringLiteral("#"),
                        QStringLiteral("Q1"), QStringLiteral("Middle"), QStringLiteral("Q3"), QStringLiteral("Dwell"),
                        QStringLiteral("CE")},
                       m_tabs);
  m_ranges->setObjectName(QStringLiteral("MassRanges"));
  m_inclusion = makeTable({QStringLiteral("Period"), QStringLiteral("#"), QStringLiteral("Mass"), QStringLiteral("Values")},
                          m_tabs);
  m_inclusion->setObjectName(QStringLiteral("InclusionList"));
  fillRanges();
  fillInclusion();
  m_tabs->addTab(m_ranges, QStringLiteral("Mass ranges (%1)").arg(m_ranges->rowCount()));
  if (m_inclusion->rowCount() > 0)
    m_tabs->addTab(m_inclusion, QStringLiteral("Inclusion list (%1)").arg(m_inclusion->rowCount()));
  else
    m_inclusion->hide();
  // An IDA method is read by its inclusion list.
  if (m_ranges->rowCount() == 0 && m_inclusion->rowCount() > 0) m_tabs->setCurrentWidget(m_inclusion);

  m_map = new plot::TransitionMapWidget(split);
  plot::MapData mapData = methodMapData(*m_method, name.toStdString());
  mapData.identityLine = true;  // a product above its precursor stands out against it
  m_map->setData(std::move(mapData));
  split->addWidget(m_tabs);
  split->addWidget(m_map);
  // The tables never narrower than their columns, the picture the rest: the last column of a
  // table (CE) must not hide behind its scroll bar.
  m_ranges->setMinimumWidth(fullWidth(*m_ranges));
  m_inclusion->setMinimumWidth(fullWidth(*m_inclusion));
  split->setChildrenCollapsible(false);
  const int tableWidth = std::max(kTableWidth, m_tabs->minimumSizeHint().width());
  split->setSizes({tableWidth, kMapWidth});
  layout->addWidget(split, 1);
  resize(std::max(kWindowWidth, tableWidth + kMapWidth + split->handleWidth() + 2 * layout->contentsMargins().left()),
         kWindowHeight);
}

MethodViewer* MethodViewer::open(const QString& path, QWidget* parent) {
  std::shared_ptr<const host::sim::AcqMethod> method = host::sim::loadMethodFile(path.toStdString());
  auto* viewer = new MethodViewer(std::move(method), path, parent);
  viewer->placeOnScreen(parent);
  viewer->show();
  return viewer;
}

void MethodViewer::placeOnScreen(const QWidget* owner) {
  QScreen* screen = owner ? owner->screen() : this->screen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  // The frame is the window manager's and unknown until the window is shown: room for a title
  // bar above and a border around.
  const QSize frame(2 * kFrameBorder, kFrameTitle + kFrameBorder);
  resize(size().boundedTo(room.size() - frame).expandedTo(minimumSizeHint().boundedTo(room.size() - frame)));
  const QSize outer = size() + frame;
  const QPoint centre = owner ? owner->frameGeometry().center() : room.center();
  const int x = std::clamp(centre.x() - outer.width() / 2, room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
  const int y = std::clamp(centre.y() - outer.height() / 2, room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
  move(x, y);  // a window's position is that of its frame
}

void MethodViewer::fillRanges() {
  const auto rows = methodRangeRows(*m_method);
  m_ranges->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    m_ranges->setItem(r, Period, cell(std::to_string(row.period), true));
    m_ranges->setItem(r, Experiment, cell(std::to_string(row.experiment), true));
    m_ranges->setItem(r, Scan, cell(row.scan, false));
    m_ranges->setItem(r, Index, cell(std::to_string(row.index), true));
    m_ranges->setItem(r, Q1, cell(fixedText(row.q1, 4), true));
    m_ranges->setItem(r, Middle, cell(fixedText(row.middle, 4), true));
    m_ranges->setItem(r, Q3, cell(fixedText(row.q3, 4), true));
    m_ranges->setItem(r, Dwell, cell(fixedText(row.dwell, 2), true));
    m_ranges->setItem(r, CE, cell(row.ce, true));
  }
}

void MethodViewer::fillInclusion() {
  const auto rows = methodInclusionRows(*m_method);
  m_inclusion->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    m_inclusion->setItem(r, InclusionPeriod, cell(std::to_string(row.period), true));
    m_inclusion->setItem(r, InclusionIndex, cell(std::to_string(row.index), true));
    m_inclusion->setItem(r, Mass, cell(fixedText(row.mass, 4), true));
    m_inclusion->setItem(
        r, Values, cell(std::to_string(row.a) + " " + std::to_string(row.b) + " " + std::to_string(row.c), false));
  }
}

}  // namespace velmora
