#pragma once

#include "screens/drop_down_panel.h"
#include "tracking/project.h"

#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class AssignedProjects;
class Spinner;

// What the project picker drops down: a search field over the assigned projects that match it, a spinner while
// they load, or why none is listed. It keeps no project state of its own; render() draws what the controller holds.
//
// On the keyboard, Down goes from the search field to the rows, Enter there chooses the first project listed, and
// Escape asks to close.
class ProjectDropDown : public DropDownPanel {
  Q_OBJECT

 public:
  static constexpr int kMaxHeight = 220;

  ProjectDropDown(AssignedProjects& projects, int radius, QWidget* parent);

  // How a project is named, in the list and in the field above it: its name, or a dash when it has none.
  static QString nameOf(const Project& project);

  void render();
  // The rows' scroll area as tall as the rows need at `width`, up to kMaxHeight.
  void fitRows(int width);
  // Empties the search without drawing the list again: it is drawn afresh when it opens.
  void clearSearch();

  QLineEdit* searchField() const { return m_search; }
  QLabel* messageLabel() const { return m_message; }
  Spinner* spinner() const { return m_spinner; }
  // The project rows on display, top first.
  const QList<QWidget*>& rows() const { return m_rows; }

 signals:
  void chosen(const vantrel::Project& project);
  void closeAsked();
  // The search changed what is listed.
  void searched();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showRows(const QList<Project>& projects, const std::optional<QString>& selectedId);
  // Whether the search field's key was the list's to handle.
  bool searchKey(QKeyEvent* event);

  AssignedProjects& m_projects;
  QLineEdit* m_search;
  QWidget* m_spinnerBox;
  Spinner* m_spinner;
  QLabel* m_message;
  QScrollArea* m_scroll;
  QWidget* m_list;
  QVBoxLayout* m_listLayout;
  QList<QWidget*> m_rows;
  QList<Project> m_shownProjects;
  std::optional<QString> m_shownSelectedId;
};

}  // namespace vantrel
