#pragma once

#include <QWidget>

namespace vantrel {

// The raised surface the project list's search field and rows sit on, its corners rounded as the field's.
class DropDownPanel : public QWidget {
 public:
  DropDownPanel(int radius, QWidget* parent);

 protected:
  // Taps between the panel's parts stay on it rather than reaching the scrim below and closing it.
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_radius;
};

}  // namespace vantrel
