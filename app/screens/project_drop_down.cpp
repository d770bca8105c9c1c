#include "project_drop_down.h"

#include "screens/project_row.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/spinner.h"
#include "screens/widgets/theme.h"
#include "tracking/assigned_projects.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kPadding = 8;

const QString kSearchStyle = QStringLiteral(
    "QLineEdit { background: rgba(255, 255, 255, 13); border: 1px solid rgba(255, 255, 255, 26);"
    " border-radius: 8px; padding: 0 8px 0 2px; color: #FFFFFF; selection-background-color: #6133D1; }"
    "QLineEdit:focus { border-color: rgba(193, 177, 247, 140); }");

}  // namespace

ProjectDropDown::ProjectDropDown(AssignedProjects& projects, int radius, QWidget* parent)
    : DropDownPanel(radius, parent),
      m_projects(projects),
      m_search(new QLineEdit(this)),
      m_spinnerBox(new QWidget(this)),
      m_spinner(new Spinner(20, m_spinnerBox)),
      m_message(new QLabel(this)),
      m_scroll(new QScrollArea(this)),
      m_list(new QWidget),
      m_listLayout(new QVBoxLayout(m_list)) {
  setObjectName(QStringLiteral("projectDropDown"));

  m_search->setObjectName(QStringLiteral("projectSearchField"));
  m_search->setPlaceholderText(QStringLiteral("Search projects"));
  m_search->setFont(Theme::font(14));
  m_search->setFixedHeight(38);
  m_search->setStyleSheet(kSearchStyle);
  m_search->setAccessibleName(QStringLiteral("Search projects"));
  m_search->addAction(Icons::icon(Icon::Search, Theme::kDimText), QLineEdit::LeadingPosition);
  // The magnifier only shows what the field is for, and its name says it already; Qt draws it as a button.
  for (QToolButton* icon : m_search->findChildren<QToolButton*>()) AccessibleRole::hide(icon);
  m_search->installEventFilter(this);
  connect(m_search, &QLineEdit::textChanged, this, [this] {
    render();
    emit searched();
  });

  m_spinnerBox->setObjectName(QStringLiteral("projectsLoading"));
  m_spinnerBox->setFixedHeight(56);
  auto* spinnerRow = new QHBoxLayout(m_spinnerBox);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
  m_spinner->setObjectName(QStringLiteral("projectsSpinner"));

  m_message->setObjectName(QStringLiteral("projectsMessage"));
  m_message->setFont(Theme::font(13));
  m_message->setAlignment(Qt::AlignCenter);
  m_message->setWordWrap(true);
  m_message->setContentsMargins(8, 14, 8, 14);
  Theme::setTextColor(m_message, Theme::kDimText);

  m_list->setObjectName(QStringLiteral("projectList"));
  AccessibleRole::assign(m_list, QAccessible::List);
  m_list->setAccessibleName(QStringLiteral("Projects"));
  m_listLayout->setContentsMargins(0, 0, 0, 0);
  m_listLayout->setSpacing(2);
  m_listLayout->addStretch();
  m_scroll->setObjectName(QStringLiteral("projectListScroll"));
  m_scroll->setWidgetResizable(true);
  // Tab and the arrows go from row to row; the list itself is no stop.
  m_scroll->setFocusPolicy(Qt::NoFocus);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidget(m_list);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(8);
  column->addWidget(m_search);
  column->addWidget(m_spinnerBox);
  column->addWidget(m_message);
  column->addWidget(m_scroll);
}

QString ProjectDropDown::nameOf(const Project& project) {
  const QString name = project.name.value_or(QString()).trimmed();
  return name.isEmpty() ? QStringLiteral("\u2014") : name;
}

void ProjectDropDown::render() {
  const bool loading = m_projects.isLoading();
  const std::optional<QString>& error = m_projects.loadError();
  const QList<Project> projects =
      loading || error ? QList<Project>() : AssignedProjects::matching(m_projects.projects(), m_search->text());
  QString message;
  if (!loading) {
    if (error) {
      message = *error;
    } else if (projects.isEmpty()) {
      message = QStringLiteral("No projects found");
    }
  }
  m_spinnerBox->setVisible(loading);
  m_message->setVisible(!message.isEmpty());
  if (m_message->text() != message) m_message->setText(message);
  m_scroll->setVisible(!projects.isEmpty());
  const std::optional<Project>& selected = m_projects.selected();
  showRows(projects, selected ? selected->id : std::nullopt);
}

void ProjectDropDown::fitRows(int width) {
  if (!m_scroll->isVisibleTo(this)) return;
  const int content = m_list->heightForWidth(width - 2 * kPadding);
  m_scroll->setFixedHeight(qMin(content > 0 ? content : m_list->sizeHint().height(), kMaxHeight));
}

void ProjectDropDown::clearSearch() {
  const QSignalBlocker quiet(m_search);
  m_search->clear();
}

void ProjectDropDown::showRows(const QList<Project>& projects, const std::optional<QString>& selectedId) {
  // The controller notifies every second while a session runs; the rows are built again only when they change.
  if (projects == m_shownProjects && selectedId == m_shownSelectedId && m_rows.size() == projects.size()) return;
  m_shownProjects = projects;
  m_shownSelectedId = selectedId;
  // A row may be the one whose tap got us here: it goes once that tap is over.
  for (QWidget* row : std::as_const(m_rows)) {
    m_listLayout->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  m_rows.clear();
  for (const Project& project : projects) {
    const bool isSelected = selectedId && project.id == selectedId;
    auto* row = new ProjectRow(
        nameOf(project), isSelected, [this, project] { emit chosen(project); }, m_list);
    m_listLayout->insertWidget(m_listLayout->count() - 1, row);
    // A row the keyboard reaches is scrolled into view.
    row->installEventFilter(this);
    // At once rather than when the layout gets to it, so that the list is measured with its rows.
    row->show();
    m_rows << row;
  }
}

bool ProjectDropDown::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && m_rows.contains(watched))
    m_scroll->ensureWidgetVisible(static_cast<QWidget*>(watched), 0, 0);
  if (watched == m_search && event->type() == QEvent::KeyPress) return searchKey(static_cast<QKeyEvent*>(event));
  return DropDownPanel::eventFilter(watched, event);
}

bool ProjectDropDown::searchKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      emit closeAsked();
      return true;
    case Qt::Key_Down:
      if (!m_rows.isEmpty()) m_rows.first()->setFocus(Qt::TabFocusReason);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!event->isAutoRepeat() && !m_rows.isEmpty()) emit chosen(Project(m_shownProjects.first()));
      return true;
    default:
      return false;
  }
}

}  // namespace vantrel
