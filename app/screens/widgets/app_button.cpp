#include "app_button.h"

#include "focus_ring.h"
#include "spinner.h"
#include "theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {
namespace {

constexpr int kIconSize = 18;
constexpr int kIconGap = 8;
constexpr int kHorizontalPadding = 16;

}  // namespace

AppButton::AppButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_fill(Theme::kAccent), m_content(Theme::kText) {
  setText(text);
  setFont(Theme::font(15, QFont::DemiBold));
  setFixedHeight(kDefaultHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setIconSize(QSize(kIconSize, kIconSize));
  // Keyboard users reach it with Tab; a click does not take the focus from where the keyboard left it.
  setFocusPolicy(Qt::TabFocus);
  FocusRing::watch();
  setAttribute(Qt::WA_Hover);
  m_spin.setStartValue(0.0);
  m_spin.setEndValue(360.0);
  m_spin.setDuration(Spinner::kTurnMs);
  m_spin.setLoopCount(-1);
  connect(&m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(this, &QAbstractButton::clicked, this, &AppButton::onClicked);
  updateCursor();
}

void AppButton::setOnTap(std::function<void()> onTap) {
  m_onTap = std::move(onTap);
  updateCursor();
  update();
}

void AppButton::setLoading(bool loading) {
  if (m_loading == loading) return;
  m_loading = loading;
  if (loading) setDown(false);
  updateSpinner();
  updateCursor();
  update();
}

void AppButton::setFillColor(const QColor& color) {
  m_fill = color;
  update();
}

void AppButton::setContentColor(const QColor& color) {
  m_content = color;
  update();
}

void AppButton::setBorderColor(const QColor& color) {
  m_border = color;
  update();
}

void AppButton::setCornerRadius(int radius) {
  m_radius = radius;
  update();
}

void AppButton::setSpinnerSize(int side) {
  m_spinnerSize = side;
  updateGeometry();
  update();
}

QSize AppButton::sizeHint() const {
  const QFontMetrics metrics(font());
  int width = 2 * kHorizontalPadding + metrics.horizontalAdvance(text());
  if (!icon().isNull()) width += iconSize().width() + (text().isEmpty() ? 0 : kIconGap);
  return {width, height()};
}

QSize AppButton::minimumSizeHint() const {
  return {2 * kHorizontalPadding + m_spinnerSize, height()};
}

void AppButton::onClicked() {
  // clicked() also comes from the keyboard and from click(), which hitButton does not see.
  if (!acceptsTaps()) return;
  // The action may navigate away and so schedule this button's deletion, or replace the action itself.
  const std::function<void()> action = m_onTap;
  action();
}

bool AppButton::hitButton(const QPoint& pos) const {
  return acceptsTaps() && rect().contains(pos);
}

void AppButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    updateCursor();
    update();
  }
}

void AppButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QAbstractButton::keyPressEvent(event);
    return;
  }
  // Taken even when the button does nothing now, so that it never reaches the screen's main button instead. A held
  // key presses once.
  if (!event->isAutoRepeat()) click();
}

void AppButton::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  updateSpinner();
}

void AppButton::hideEvent(QHideEvent* event) {
  QAbstractButton::hideEvent(event);
  updateSpinner();
}

void AppButton::updateSpinner() {
  const bool spin = m_loading && isVisible();
  if (spin && m_spin.state() != QAbstractAnimation::Running) m_spin.start();
  if (!spin) m_spin.stop();
}

void AppButton::updateCursor() {
  if (acceptsTaps()) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
}

void AppButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool active = acceptsTaps();
  painter.setOpacity(active ? 1.0 : Theme::kInactiveOpacity);

  QColor fill = m_fill;
  if (active && isDown()) {
    fill = fill.darker(115);
  } else if (active && underMouse()) {
    fill = fill.lighter(110);
  }
  const bool outlined = m_border.alpha() > 0;
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(outlined ? frame : QRectF(rect()), m_radius, m_radius);
  painter.fillPath(shape, fill);
  if (outlined) {
    painter.setPen(QPen(m_border, 1));
    painter.drawPath(shape);
  }
  if (FocusRing::shows(this)) {
    // At full strength on a button that cannot be pressed now (loading): the keyboard user must still see where they
    // are.
    painter.setOpacity(1.0);
    FocusRing::paint(painter, rect(), m_radius);
    painter.setOpacity(active ? 1.0 : Theme::kInactiveOpacity);
  }

  if (m_loading) {
    QRectF spinner(0, 0, m_spinnerSize, m_spinnerSize);
    spinner.moveCenter(QRectF(rect()).center());
    Spinner::paintFrame(painter, spinner, m_spin.currentValue().toReal(), m_content);
    return;
  }

  // Icon and label as one centred group; a label too long for the button is elided.
  const QFontMetrics metrics(font());
  const bool hasIcon = !icon().isNull();
  const int iconPart = hasIcon ? iconSize().width() + (text().isEmpty() ? 0 : kIconGap) : 0;
  const int available = width() - 2 * kHorizontalPadding - iconPart;
  const QString label = metrics.elidedText(text(), Qt::ElideRight, qMax(0, available));
  const int groupWidth = iconPart + metrics.horizontalAdvance(label);
  int x = (width() - groupWidth) / 2;
  if (hasIcon) {
    const QRect iconRect(x, (height() - iconSize().height()) / 2, iconSize().width(), iconSize().height());
    icon().paint(&painter, iconRect);
    x += iconPart;
  }
  painter.setPen(m_content);
  painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

}  // namespace vantrel
