#include "project_picker.h"

#include "screens/picker_scrim.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/clamped_text.h"
#include "screens/widgets/focus_ring.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/theme.h"
#include "tracking/assigned_projects.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace vantrel {
namespace {

constexpr int kFieldRadius = 10;
constexpr int kFieldMinHeight = 48;
constexpr int kArrowSize = 22;
constexpr int kArrowRight = 12;
constexpr int kDropGap = 6;

}  // namespace

ProjectPicker::ProjectPicker(AssignedProjects& projects, QWidget* host, QWidget* parent)
    : QWidget(parent),
      m_projects(projects),
      m_host(host),
      m_name(new ClampedText(QString(), 2, this)),
      m_scrim(new PickerScrim(
          kFieldRadius, [this] { setOpen(false); }, host)),
      m_panel(new ProjectDropDown(projects, kFieldRadius, m_scrim)) {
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
  connect(m_panel, &ProjectDropDown::searched, this, &ProjectPicker::place);
  connect(m_panel, &ProjectDropDown::chosen, this, &ProjectPicker::choose);
  connect(m_panel, &ProjectDropDown::closeAsked, this, [this] { setOpen(false); });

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
    m_name->setText(ProjectDropDown::nameOf(*selected));
    m_name->setColor(Theme::kText);
  } else {
    m_name->setText(QStringLiteral("No project selected"));
    m_name->setColor(Theme::kDimText);
  }
}

void ProjectPicker::renderDropDown() {
  m_panel->render();
  place();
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
    m_panel->searchField()->setFocus(Qt::PopupFocusReason);
  } else {
    // Focus goes back to the field: hiding the search field with the focus in it would pass the focus on to the next
    // control, which then shows the ring of a keyboard move the user never made.
    if (m_scrim->isAncestorOf(QApplication::focusWidget())) setFocus(Qt::PopupFocusReason);
    m_scrim->hide();
    m_panel->clearSearch();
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
  m_panel->fitRows(width);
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
  return QWidget::eventFilter(watched, event);
}

}  // namespace vantrel
