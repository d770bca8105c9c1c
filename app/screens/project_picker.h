#pragma once

#include "tracking/project.h"

#include "screens/project_drop_down.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace vantrel {

class ClampedText;
class PickerScrim;
class AssignedProjects;

// The field that names the project the next session is tracked on, and the searchable list it drops down to
// choose another. It keeps no project state of its own: the controller holds the list, the search text and the
// selection, and render() draws what it holds.
//
// The drop-down opens over the host (the screen) rather than inside the layout: a 300-px list pushing the clock
// and the buttons down would squeeze them out of the fixed window. A tap anywhere outside it closes it.
//
// On the keyboard, Enter, Space or Down opens it with the keys in the search field (ProjectDropDown says what they do
// there); Escape closes it, the focus back on the field.
class ProjectPicker : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qreal arrowRotation READ arrowRotation)

 public:
  static constexpr int kListMaxHeight = ProjectDropDown::kMaxHeight;
  static constexpr int kArrowTurnMs = 150;

  ProjectPicker(AssignedProjects& projects, QWidget* host, QWidget* parent = nullptr);
  ~ProjectPicker() override;

  void render();

  bool isOpen() const { return m_open; }
  // Closing empties the search, here and in the controller.
  void setOpen(bool open);

  // Degrees the field's arrow is turned: 0 closed, 180 open, in between while it turns.
  qreal arrowRotation() const { return m_rotation; }

  ClampedText* nameText() const { return m_name; }
  QWidget* dropDown() const { return m_panel; }
  QLineEdit* searchField() const { return m_panel->searchField(); }
  QLabel* messageLabel() const { return m_panel->messageLabel(); }
  Spinner* spinner() const { return m_panel->spinner(); }
  // The project rows on display, top first.
  const QList<QWidget*>& rows() const { return m_panel->rows(); }

 signals:
  // A project was picked from the list (by a tap or the keyboard), which has closed.
  void chosen();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void renderField();
  void renderDropDown();
  void choose(const Project& project);
  void place();
  void turnArrow(qreal to);

  AssignedProjects& m_projects;
  QPointer<QWidget> m_host;
  bool m_open = false;
  qreal m_rotation = 0;
  QVariantAnimation m_turn;

  ClampedText* m_name;
  // Covers the host while the drop-down is open and takes the taps outside it.
  QPointer<PickerScrim> m_scrim;
  ProjectDropDown* m_panel;
};

}  // namespace vantrel
