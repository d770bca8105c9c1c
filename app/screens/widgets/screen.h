#pragma once

#include <QWidget>

namespace vantrel {

struct AppContext;
class Navigator;

// The base of every screen. A screen is created by its Navigator (push, replace, clear-and-show), which passes
// itself in; through it the screen reaches the state holders (context()) and the other screens.
//
// An asynchronous step guards each co_await, because the user may have moved on meanwhile:
//
//   QPointer<WelcomeScreen> self(this);
//   const bool started = co_await context().auth.initSignIn();
//   if (!self || !self->isCurrent()) co_return;   // no longer shown: no navigation, no message
class Screen : public QWidget {
  Q_OBJECT

 public:
  explicit Screen(Navigator& navigator);

  Navigator& navigator() const { return m_navigator; }
  AppContext& context() const;

  // Whether this screen is the one on top of its navigator's stack. It turns false the moment another screen
  // is pushed over it or it is removed, before any transition has finished.
  bool isCurrent() const;

  bool hasPaintedFirstFrame() const { return m_firstFrameDelivered; }

 signals:
  // Once, just after the screen's first frame has been painted (after onFirstFrame).
  void firstFramePainted();

 protected:
  // Called once, after the first frame is on display; the place to start what a screen does "when shown".
  virtual void onFirstFrame() {}
  // Called once, when the screen is taken off its navigator's stack, before the next screen is made; not when the
  // whole view is torn down.
  virtual void onLeaveStack() {}

  // A transient message at the bottom of the window; it stays while the user navigates on.
  void showMessage(const QString& text);

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class Navigator;

  void deliverFirstFrame();

  Navigator& m_navigator;
  bool m_firstFrameQueued = false;
  bool m_firstFrameDelivered = false;
};

}  // namespace vantrel
