#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

namespace vantrel {

// Covers the screen while the project list is open. It dims what lies under the list, all but the field the list
// drops from (the hole, its corners rounded as the field's), so that the list stands out from the clock half hidden
// behind it; a press on it calls back, its way of closing the list.
class PickerScrim : public QWidget {
 public:
  PickerScrim(int holeRadius, std::function<void()> onTap, QWidget* parent);

  void setHole(const QRect& hole);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_holeRadius;
  std::function<void()> m_onTap;
  QRect m_hole;
};

}  // namespace vantrel
