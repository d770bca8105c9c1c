#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vantrel {

struct AppContext;
class AppButton;
class Navigator;

// The base of every screen. A screen is created by its Navigator (push, replace, clear-and-show), which passes
// itself in; through it the screen reaches the state holders (context()) and the other screens.
//
// An asynchronous step guards each co_await, because the user may have moved on meanwhile:
//
//   QPointer<WelcomeScreen> self(this);
//   const bool started = co_await context().auth.initSignIn();
//   if (!self || !self->isCurrent()) co_return;   // no longer shown: no navigation, no message
//
// On the keyboard, Enter presses the screen's main button (when no focused button takes it) and Escape runs its
// escape action; a screen that comes on top puts the focus where the keyboard user expects it (see takeFocus).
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

  // Puts the focus back where it was when another screen or a sheet covered this one; else on the main button when it
  // takes taps; else on the first step (when set and focusable); else on the first control in the tab order; else on
  // the screen itself, so that its keys still arrive. The navigator calls it as the screen comes on top, a sheet over
  // the screen as the sheet goes.
  void takeFocus();
  // Keeps where the focus is, when it is on this screen, for takeFocus: called as something covers the screen
  // (another screen, a sheet).
  void rememberFocus();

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

  // The button Enter presses while it takes taps; it is also where the focus goes as the screen comes on top.
  void setMainButton(AppButton* button);
  // Where the focus goes as the screen comes on top while its main button takes no taps: the control that would
  // make it take them (the project to pick before Start).
  void setFirstStep(QWidget* widget);
  // Puts the focus on the main button when it takes taps; false, leaving the focus as it is, otherwise.
  bool focusMainButton();
  // What Escape does on this screen (go back, cancel); nothing when none is set.
  void setEscapeAction(std::function<void()> action);
  // Whether the keyboard's focus is on `part` or inside it.
  static bool hasFocusIn(const QWidget* part);

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class Navigator;

  void deliverFirstFrame();

  Navigator& m_navigator;
  QPointer<AppButton> m_mainButton;
  QPointer<QWidget> m_firstStep;
  std::function<void()> m_escape;
  QPointer<QWidget> m_focusWhenCovered;
  bool m_firstFrameQueued = false;
  bool m_firstFrameDelivered = false;
};

}  // namespace vantrel
