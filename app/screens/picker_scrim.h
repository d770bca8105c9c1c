#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

namespace vantrel {

// Covers the screen while the project list is open. It dims what lies under the list, all but the field the list
// drops from (the hole, its corners rounded as the field's), so that the list stands out from the clock half hidden
// behind it; a press on it, or Escape, calls back, its way of closing the list.
//
// The keys stay on the list while it is open: Tab and Backtab go round the controls on the scrim, and no key reaches
// the screen below (Enter there would press its main button).
class PickerScrim : public QWidget {
 public:
  PickerScrim(int holeRadius, std::function<void()> onClose, QWidget* parent);

  void setHole(const QRect& hole);

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_holeRadius;
  std::function<void()> m_onClose;
  QRect m_hole;
};

}  // namespace vantrel
