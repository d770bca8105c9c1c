#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace vantrel {

// One project in the picker's list: its name and, for the selected one, a check mark on a lightly raised ground.
// A screen reader reads it as a list item named by the project, selected when it is the chosen one, which its
// "Press" chooses. On the keyboard, Up and Down move between the rows
// (and up to the search field), Enter or Space chooses the row.
class ProjectRow : public QWidget {
 public:
  ProjectRow(const QString& name, bool selected, std::function<void()> onTap, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool m_selected;
  std::function<void()> m_onTap;
};

}  // namespace vantrel
