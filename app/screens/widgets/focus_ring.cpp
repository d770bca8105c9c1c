#include "focus_ring.h"

#include "theme.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace vantrel {

FocusRing::FocusRing(QObject* parent) : QObject(parent) {}

FocusRing* FocusRing::instance() {
  // Owned by the application, so it goes with it; a test program's next application gets one of its own.
  static QPointer<FocusRing> ring;
  if (!ring && qApp) {
    ring = new FocusRing(qApp);
    qApp->installEventFilter(ring);
  }
  return ring;
}

void FocusRing::watch() {
  instance();
}

bool FocusRing::shows(const QWidget* widget) {
  const FocusRing* ring = instance();
  return ring && ring->m_keyboardInUse && widget->hasFocus();
}

void FocusRing::paint(QPainter& painter, const QRectF& rect, qreal radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Theme::kLightAccent, kWidth));
  painter.setBrush(Qt::NoBrush);
  const qreal inset = kWidth / 2;
  painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), qMax(0.0, radius - inset),
                          qMax(0.0, radius - inset));
  painter.restore();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      setKeyboardInUse(true);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      setKeyboardInUse(false);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void FocusRing::setKeyboardInUse(bool inUse) {
  if (inUse == m_keyboardInUse) return;
  m_keyboardInUse = inUse;
  // The control holding the focus gains or loses its ring without the focus moving.
  if (QWidget* focused = QApplication::focusWidget()) focused->update();
}

}  // namespace vantrel
