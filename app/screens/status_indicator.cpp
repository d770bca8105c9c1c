#include "status_indicator.h"

#include "screens/widgets/accessible_role.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vantrel {
namespace {

constexpr int kDot = 8;
constexpr int kGap = 8;
constexpr QColor kIdleDot{0xFF, 0xFF, 0xFF, 0x59};  // white at 35 %

}  // namespace

StatusIndicator::StatusIndicator(QWidget* parent) : QWidget(parent), m_label(new QLabel(this)) {
  // A screen reader finds the session's state where it looks for an application's status, under its words; the
  // label would only say them twice.
  AccessibleRole::assign(this, QAccessible::StatusBar);
  AccessibleRole::hide(m_label);
  setAttribute(Qt::WA_TranslucentBackground);
  m_label->setObjectName(QStringLiteral("statusLabel"));
  m_label->setFont(Theme::font(13, QFont::DemiBold));
  auto* row = new QHBoxLayout(this);
  // The dot is painted in the left margin, so the words stay where a label would put them.
  row->setContentsMargins(kDot + kGap, 0, 0, 0);
  row->addWidget(m_label);
  apply();
}

QColor StatusIndicator::dotColorFor(TimerStatus status) {
  switch (status) {
    case TimerStatus::idle:
      return kIdleDot;
    case TimerStatus::active:
    case TimerStatus::completed:
      return Theme::kStatusGreen;
    case TimerStatus::paused:
      return Theme::kAmber;
  }
  return kIdleDot;
}

QString StatusIndicator::textFor(TimerStatus status) {
  switch (status) {
    case TimerStatus::idle:
      return QStringLiteral("Ready to track");
    case TimerStatus::active:
      return QStringLiteral("Tracking \u00B7 Active");
    case TimerStatus::paused:
      return QStringLiteral("Paused \u00B7 On break");
    case TimerStatus::completed:
      return QStringLiteral("Day complete");
  }
  return {};
}

void StatusIndicator::setStatus(TimerStatus status) {
  if (status == m_status) return;
  m_status = status;
  apply();
}

QString StatusIndicator::text() const {
  return m_label->text();
}

QColor StatusIndicator::textColor() const {
  return m_label->palette().color(QPalette::WindowText);
}

void StatusIndicator::apply() {
  m_dotColor = dotColorFor(m_status);
  m_label->setText(textFor(m_status));
  // Announced as a change of the status bar's name.
  setAccessibleName(m_label->text());
  // A dim dot would make dim words unreadable; idle words take the quieter text colour instead.
  Theme::setTextColor(m_label, m_status == TimerStatus::idle ? Theme::kSecondaryText : m_dotColor);
  update();
}

void StatusIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_dotColor);
  const QRect words = m_label->geometry();
  painter.drawEllipse(QRectF(words.left() - kGap - kDot, words.center().y() - kDot / 2.0 + 0.5, kDot, kDot));
}

}  // namespace vantrel
