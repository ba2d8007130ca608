#pragma once
// A widget that shows the Q1/Q3 map of a transition list, laid out for its current size by the
// same routine that writes the SVG; a mark's tooltip tells what it stands for.

#include <QWidget>

#include "plot/TransitionMap.h"

namespace plot {

class TransitionMapWidget : public QWidget {
 public:
  explicit TransitionMapWidget(QWidget* parent = nullptr);

  void setData(MapData data);
  const MapData& data() const { return m_data; }
  /// The layout of the data at the widget's current size (what paintEvent draws).
  const MapLayout& layout() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  MapData m_data;
  mutable MapLayout m_layout;
  mutable QSize m_layoutSize;
};

}  // namespace plot
