#include "project_picker.h"

#include "screens/drop_down_panel.h"
#include "screens/picker_scrim.h"
#include "screens/project_row.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/clamped_text.h"
#include "screens/widgets/focus_ring.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/spinner.h"
#include "screens/widgets/theme.h"
#include "tracking/assigned_projects.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kFieldRadius = 10;
constexpr int kFieldMinHeight = 48;
constexpr int kArrowSize = 22;
constexpr int kArrowRight = 12;
constexpr int kDropGap = 6;
constexpr int kPanelPadding = 8;

const QString kSearchStyle = QStringLiteral(
    "QLineEdit { background: rgba(255, 255, 255, 13); border: 1px solid rgba(255, 255, 255, 26);"
    " border-radius: 8px; padding: 0 8px 0 2px; color: #FFFFFF; selection-background-color: #6133D1; }"
    "QLineEdit:focus { border-color: rgba(193, 177, 247, 140); }");

QString nameOf(const Project& project) {
  const QString name = project.name.value_or(QString()).trimmed();
  return name.isEmpty() ? QStringLiteral("\u2014") : name;
}

}  // namespace

ProjectPicker::ProjectPicker(AssignedProjects& projects, QWidget* host, QWidget* parent)
    : QWidget(parent),
      m_projects(projects),
      m_host(host),
      m_name(new ClampedText(QString(), 2, this)),
      m_scrim(new PickerScrim(
          kFieldRadius, [this] { setOpen(false); }, host)),
      m_panel(new DropDownPanel(kFieldRadius, m_scrim)),
      m_search(new QLineEdit(m_panel)),
      m_spinnerBox(new QWidget(m_panel)),
      m_spinner(new Spinner(20, m_spinnerBox)),
      m_message(new QLabel(m_panel)),
      m_scroll(new QScrollArea(m_panel)),
      m_list(new QWidget),
      m_listLayout(new QVBoxLayout(m_list)) {
  setObjectName(QStringLiteral("projectPicker"));
  AccessibleRole::assign(this, QAccessible::ComboBox);
  setAccessibleName(QStringLiteral("Active project"));
  AccessibleRole::setPress(this, [this] { setOpen(!m_open); });
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::watch();
  setMinimumHeight(kFieldMinHeight);
  // As tall as the name needs at the field's width: one line or two.
  QSizePolicy fieldPolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  fieldPolicy.setHeightForWidth(true);
  setSizePolicy(fieldPolicy);

  m_name->setObjectName(QStringLiteral("projectPickerName"));
  m_name->setFont(Theme::font(15, QFont::DemiBold));
  // Taps on the name are taps on the field.
  m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* field = new QHBoxLayout(this);
  field->setContentsMargins(14, 12, kArrowRight + kArrowSize + 10, 12);
  field->addWidget(m_name);

  m_turn.setDuration(kArrowTurnMs);
  m_turn.setEasingCurve(QEasingCurve::OutCubic);
  connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_rotation = value.toReal();
    update();
  });

  m_scrim->setObjectName(QStringLiteral("projectPickerScrim"));
  m_scrim->hide();
  m_panel->setObjectName(QStringLiteral("projectDropDown"));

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
  connect(m_search, &QLineEdit::textChanged, this, &ProjectPicker::renderDropDown);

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

  auto* column = new QVBoxLayout(m_panel);
  column->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
  column->setSpacing(8);
  column->addWidget(m_search);
  column->addWidget(m_spinnerBox);
  column->addWidget(m_message);
  column->addWidget(m_scroll);

  host->installEventFilter(this);
  render();
}

ProjectPicker::~ProjectPicker() {
  // The scrim belongs to the host, which may outlive the picker.
  if (m_host) m_host->removeEventFilter(this);
  delete m_scrim;
}

void ProjectPicker::render() {
  renderField();
  if (m_open) renderDropDown();
}

void ProjectPicker::renderField() {
  const std::optional<Project>& selected = m_projects.selected();
  if (selected) {
    m_name->setText(nameOf(*selected));
    m_name->setColor(Theme::kText);
  } else {
    m_name->setText(QStringLiteral("No project selected"));
    m_name->setColor(Theme::kDimText);
  }
}

void ProjectPicker::renderDropDown() {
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
  place();
}

void ProjectPicker::showRows(const QList<Project>& projects, const std::optional<QString>& selectedId) {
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
        nameOf(project), isSelected, [this, project] { choose(project); }, m_list);
    m_listLayout->insertWidget(m_listLayout->count() - 1, row);
    // A row the keyboard reaches is scrolled into view.
    row->installEventFilter(this);
    // At once rather than when the layout gets to it, so that the list is measured with its rows.
    row->show();
    m_rows << row;
  }
}

void ProjectPicker::choose(const Project& project) {
  m_projects.select(project);
  setOpen(false);
  emit chosen();
}

void ProjectPicker::setOpen(bool open) {
  if (open == m_open) return;
  m_open = open;
  if (open) {
    renderDropDown();
    m_scrim->raise();
    m_scrim->show();
    m_search->setFocus(Qt::PopupFocusReason);
  } else {
    // Focus goes back to the field: hiding the search field with the focus in it would pass the focus on to the next
    // control, which then shows the ring of a keyboard move the user never made.
    if (m_scrim->isAncestorOf(QApplication::focusWidget())) setFocus(Qt::PopupFocusReason);
    m_scrim->hide();
    {
      // The list is drawn afresh when the picker opens again.
      const QSignalBlocker quiet(m_search);
      m_search->clear();
    }
  }
  turnArrow(open ? 180.0 : 0.0);
  update();
}

void ProjectPicker::turnArrow(qreal to) {
  m_turn.stop();
  m_turn.setStartValue(m_rotation);
  m_turn.setEndValue(to);
  m_turn.start();
}

void ProjectPicker::place() {
  if (!m_open || !m_host) return;
  m_scrim->setGeometry(m_host->rect());
  const int width = this->width();
  const int inner = width - 2 * kPanelPadding;
  if (m_scroll->isVisibleTo(m_panel)) {
    const int content = m_list->heightForWidth(inner);
    m_scroll->setFixedHeight(qMin(content > 0 ? content : m_list->sizeHint().height(), kListMaxHeight));
  }
  QLayout* column = m_panel->layout();
  column->activate();
  const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->sizeHint().height();
  m_scrim->setHole(QRect(mapTo(m_host, QPoint(0, 0)), size()));
  const QPoint origin = mapTo(m_host, QPoint(0, this->height() + kDropGap));
  m_panel->setGeometry(origin.x(), origin.y(), width, height);
}

void ProjectPicker::paintEvent(QPaintEvent*) {
  QColor border = Theme::kFaintBorder;
  if (m_open) {
    border = Theme::kLightAccent;
    border.setAlpha(140);
  } else if (underMouse()) {
    border = QColor(0xFF, 0xFF, 0xFF, 0x33);
  }
  Theme::paintPanel(this, Theme::kFaintFill, border, kFieldRadius);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (FocusRing::shows(this)) FocusRing::paint(painter, rect(), kFieldRadius);
  const QPointF centre(width() - kArrowRight - kArrowSize / 2.0, height() / 2.0);
  painter.translate(centre);
  painter.rotate(m_rotation);
  painter.setPen(Theme::kSecondaryText);
  painter.setFont(Icons::font(kArrowSize));
  painter.drawText(QRectF(-kArrowSize / 2.0, -kArrowSize / 2.0, kArrowSize, kArrowSize), Qt::AlignCenter,
                   Icons::glyph(Icon::KeyboardArrowDown));
}

void ProjectPicker::mousePressEvent(QMouseEvent* event) {
  event->setAccepted(event->button() == Qt::LeftButton);
}

void ProjectPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) setOpen(!m_open);
}

void ProjectPicker::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
      if (!event->isAutoRepeat()) setOpen(!m_open);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void ProjectPicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ProjectPicker::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  place();
}

bool ProjectPicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_host && event->type() == QEvent::Resize) place();
  if (event->type() == QEvent::FocusIn && m_rows.contains(watched))
    m_scroll->ensureWidgetVisible(static_cast<QWidget*>(watched), 0, 0);
  if (watched == m_search && event->type() == QEvent::KeyPress) return searchKey(static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

bool ProjectPicker::searchKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      setOpen(false);
      return true;
    case Qt::Key_Down:
      if (!m_rows.isEmpty()) m_rows.first()->setFocus(Qt::TabFocusReason);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!event->isAutoRepeat() && !m_rows.isEmpty()) choose(Project(m_shownProjects.first()));
      return true;
    default:
      return false;
  }
}

}  // namespace vantrel
