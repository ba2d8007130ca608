#pragma once
// A window that shows one method file: its periods, experiments and mass ranges as a table, its
// inclusion list, and the Q1/Q3 map of its MRM transitions or inclusion masses.

#include <QString>
#include <QWidget>

#include <memory>

#include "host/sim/MethodObjects.h"

class QLabel;
class QTabWidget;
class QTableWidget;

namespace plot {
class TransitionMapWidget;
}

namespace velmora {

class MethodViewer : public QWidget {
 public:
  /// Columns of the mass-range table.
  enum RangeColumn { Period, Experiment, Scan, Index, Q1, Middle, Q3, Dwell, CE, RangeColumnCount };
  /// Columns of the inclusion-list table.
  enum InclusionColumn { InclusionPeriod, InclusionIndex, Mass, Values, InclusionColumnCount };

  /// Shows `method`, read from `path`, in a window of its own (deleted when closed).
  MethodViewer(std::shared_ptr<const host::sim::AcqMethod> method, const QString& path, QWidget* parent = nullptr);

  /// Reads the file and shows it. @throw Error: the platform's file failures, 321 for no method.
  static MethodViewer* open(const QString& path, QWidget* parent = nullptr);

  /// Sizes and places the window, before it is shown, within the available part of the screen
  /// it opens on: over `owner` when there is one, else in the screen's middle, its frame inside.
  void placeOnScreen(const QWidget* owner);

  QTableWidget* rangeTable() const { return m_ranges; }
  QTableWidget* inclusionTable() const { return m_inclusion; }
  plot::TransitionMapWidget* map() const { return m_map; }

 private:
  void fillRanges();
  void fillInclusion();

  std::shared_ptr<const host::sim::AcqMethod> m_method;
  QLabel* m_summary = nullptr;
  QTabWidget* m_tabs = nullptr;
  QTableWidget* m_ranges = nullptr;
  QTableWidget* m_inclusion = nullptr;
  plot::TransitionMapWidget* m_map = nullptr;
};

}  // namespace velmora
