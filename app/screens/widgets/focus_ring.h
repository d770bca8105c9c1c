#pragma once

#include <QObject>
#include <QRectF>

class QPainter;
class QWidget;

namespace vantrel {

// The ring around the control that has the keyboard's focus. It shows only while the keyboard is what the user last
// used: a key moved the focus there, or a key led to the screen that put it there. A press of the mouse hides it until
// the next key, so that a click never leaves a ring behind.
//
// A control that can take the focus calls watch() when it is made and, in its paintEvent, paints the ring when
// shows(this) says so.
class FocusRing : public QObject {
 public:
  static constexpr qreal kWidth = 2;

  // Starts following the application's input, once per application.
  static void watch();
  // Whether the widget has the focus and the keyboard is in use.
  static bool shows(const QWidget* widget);
  // Draws the ring just inside `rect`, its corners rounded as the control's own (`radius`). Two pixels wide on the
  // pixel grid, so it stays sharp at the scales the desktop uses.
  static void paint(QPainter& painter, const QRectF& rect, qreal radius);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit FocusRing(QObject* parent);
  static FocusRing* instance();
  void setKeyboardInUse(bool inUse);

  bool m_keyboardInUse = false;
};

}  // namespace vantrel
