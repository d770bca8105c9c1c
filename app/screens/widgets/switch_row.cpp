#include "switch_row.h"

#include "focus_ring.h"
#include "theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrel {
namespace {

constexpr int kRadius = 12;
constexpr int kPadding = 14;
constexpr int kGap = 12;
constexpr int kKnobInset = 3;
constexpr QColor kOffTrack{0xFF, 0xFF, 0xFF, 0x2E};   // white at 18 %
constexpr QColor kOffKnob{0xFF, 0xFF, 0xFF, 0xB3};    // white at 70 %
constexpr QColor kHoverFill{0xFF, 0xFF, 0xFF, 0x14};  // white at 8 %

}  // namespace

SwitchRow::SwitchRow(const QString& text, const QString& detail, QWidget* parent)
    : QAbstractButton(parent), m_detail(detail) {
  setText(text);
  setAccessibleDescription(detail);
  setCheckable(true);
  setFont(Theme::font(14, QFont::DemiBold));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Tab reaches it; a click does not take the focus from where the keyboard left it.
  setFocusPolicy(Qt::TabFocus);
  FocusRing::watch();
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
}

QSize SwitchRow::sizeHint() const {
  const int text = qMax(QFontMetrics(font()).horizontalAdvance(this->text()),
                        QFontMetrics(Theme::font(12)).horizontalAdvance(m_detail));
  return {2 * kPadding + text + kGap + kTrackSize.width(), kHeight};
}

bool SwitchRow::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

void SwitchRow::setBusy(bool busy) {
  m_busy = busy;
  if (busy) {
    unsetCursor();
  } else {
    setCursor(Qt::PointingHandCursor);
  }
  update();
}

void SwitchRow::setOn(bool on) {
  m_showingState = true;
  setChecked(on);
  m_showingState = false;
}

void SwitchRow::nextCheckState() {
  if (m_busy) return;
  QAbstractButton::nextCheckState();
  emit switched(isChecked());
}

void SwitchRow::checkStateSet() {
  // Qt calls this for a state set from outside a click: the app's own (setOn), or a screen reader's toggle, which
  // sets it straight. That is the user's turn as much as a click, and takes nothing while busy either.
  if (m_showingState) return;
  if (m_busy) {
    setOn(!isChecked());
    return;
  }
  emit switched(isChecked());
}

QRectF SwitchRow::trackRect() const {
  const QPointF topLeft(width() - kPadding - kTrackSize.width(), (height() - kTrackSize.height()) / 2.0);
  return QRectF(topLeft, QSizeF(kTrackSize));
}

void SwitchRow::paintEvent(QPaintEvent*) {
  const bool hovered = !m_busy && underMouse();
  Theme::paintPanel(this, hovered ? kHoverFill : Theme::kFaintFill, Theme::kFaintBorder, kRadius);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (FocusRing::shows(this)) FocusRing::paint(painter, rect(), kRadius);
  // A write under way: the switch shows where it is going, and takes nothing more until it gets there.
  painter.setOpacity(m_busy ? Theme::kInactiveOpacity : 1.0);

  const QRectF track = trackRect();
  const qreal textRight = track.left() - kGap;
  const QFontMetrics titleMetrics(font());
  const QFont detailFont = Theme::font(12);
  const QFontMetrics detailMetrics(detailFont);
  const int lines = titleMetrics.height() + 2 + detailMetrics.height();
  const int top = (height() - lines) / 2;
  const int textWidth = qMax(0, int(textRight) - kPadding);
  painter.setPen(Theme::kText);
  painter.setFont(font());
  painter.drawText(QRect(kPadding, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
  painter.setPen(Theme::kSecondaryText);
  painter.setFont(detailFont);
  painter.drawText(QRect(kPadding, top + titleMetrics.height() + 2, textWidth, detailMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(m_detail, Qt::ElideRight, textWidth));

  const bool on = isChecked();
  const qreal radius = track.height() / 2;
  QPainterPath trackShape;
  trackShape.addRoundedRect(track, radius, radius);
  painter.fillPath(trackShape, on ? Theme::kAccent : kOffTrack);
  const qreal knobSide = track.height() - 2 * kKnobInset;
  const qreal knobLeft = on ? track.right() - kKnobInset - knobSide : track.left() + kKnobInset;
  painter.setPen(Qt::NoPen);
  painter.setBrush(on ? Theme::kText : kOffKnob);
  painter.drawEllipse(QRectF(knobLeft, track.top() + kKnobInset, knobSide, knobSide));
}

}  // namespace vantrel
