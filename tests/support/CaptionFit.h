#pragma once
// The room each caption of a window needs and the room its control gives it, in pixels, measured
// with the control's own font and the style that paints it.
//
//   for (const auto& c : test::measureCaptions(window)) EXPECT_TRUE(c.fits()) << c;

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

namespace test {

struct CaptionRoom {
  std::string control;  ///< object name of the control (and the column, for a grid title)
  std::string caption;  ///< the caption as set, mnemonic "&" included
  int neededWidth = 0;
  int width = 0;
  int neededHeight = 0;
  int height = 0;
  bool fits() const { return neededWidth <= width && neededHeight <= height; }
  friend std::ostream& operator<<(std::ostream& os, const CaptionRoom& c) {
    return os << c.control << " \"" << c.caption << "\": needs " << c.neededWidth << " x " << c.neededHeight
              << " px, has " << c.width << " x " << c.height;
  }
};

/// The text as drawn: a mnemonic "&" is not shown, "&&" shows one "&".
inline QString drawnText(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

namespace detail {

inline CaptionRoom room(const QWidget& w, const QString& caption, const QString& drawn, const QRect& area) {
  const QFontMetrics metrics(w.font());
  return CaptionRoom{w.objectName().toStdString(), caption.toStdString(), metrics.horizontalAdvance(drawn),
                     area.width(), metrics.height(), area.height()};
}

/// The text area the style gives a check box, option button or push button.
inline QRect buttonTextArea(const QAbstractButton& b) {
  QStyleOptionButton option;
  option.initFrom(&b);
  option.text = b.text();
  option.icon = b.icon();
  option.iconSize = b.iconSize();
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(&b)) element = QStyle::SE_CheckBoxContents;
  else if (qobject_cast<const QRadioButton*>(&b)) element = QStyle::SE_RadioButtonContents;
  else if (const auto* push = qobject_cast<const QPushButton*>(&b); push && push->isFlat()) option.features |= QStyleOptionButton::Flat;
  return b.style()->subElementRect(element, &option, &b);
}

}  // namespace detail

/// Every caption under `window`: labels, buttons of each kind, frame titles, the titles of a
/// grid's visible columns and the items of a menu bar.
inline std::vector<CaptionRoom> measureCaptions(const QWidget& window) {
  std::vector<CaptionRoom> out;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text().isEmpty() || label->wordWrap()) continue;
    QRect area = label->contentsRect();
    const int indent = label->indent() > 0 ? label->indent() : 0;
    area.adjust(indent, 0, 0, 0);
    out.push_back(detail::room(*label, label->text(), label->text(), area));
  }
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty()) continue;
    out.push_back(detail::room(*button, button->text(), drawnText(button->text()), detail::buttonTextArea(*button)));
  }
  for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The style sizes the title's rectangle to the text; it must lie within the frame.
    CaptionRoom r = detail::room(*box, box->title(), drawnText(box->title()), label.intersected(box->rect()));
    r.neededWidth = std::max(r.neededWidth, label.width());
    out.push_back(r);
  }
  for (const QTableView* view : window.findChildren<QTableView*>()) {
    const QHeaderView* header = view->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < header->count(); ++c) {
      if (header->isSectionHidden(c)) continue;
      // Leading blanks of a padded title take room; trailing ones do not.
      QString title = view->model()->headerData(c, Qt::Horizontal).toString();
      while (title.endsWith(QLatin1Char(' '))) title.chop(1);
      CaptionRoom r = detail::room(*header, title, title, QRect(0, 0, header->sectionSize(c) - 2 * margin, header->height()));
      r.control = view->objectName().toStdString() + " column " + std::to_string(c);
      out.push_back(r);
    }
  }
  for (const QMenuBar* bar : window.findChildren<QMenuBar*>()) {
    for (QAction* action : bar->actions()) {
      if (!action->isVisible() || action->text().isEmpty()) continue;
      // An item that does not fit goes into the bar's overflow button instead.
      const QRect item = bar->actionGeometry(action);
      CaptionRoom r{"menu bar item", action->text().toStdString(), item.isEmpty() ? bar->width() + 1 : item.right() + 1,
                    bar->width(), item.height(), bar->height()};
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace test
