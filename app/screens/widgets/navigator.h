#pragma once

#include "screen.h"

#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <typeinfo>
#include <vector>

namespace vantrel {

struct AppContext;
class MessageBar;

enum class Transition {
  Default,         // what replace uses unless told otherwise: a short fade-in
  SlideFromRight,  // the new screen enters from the right (push)
  SlideFromLeft,   // the new screen enters from the left (back)
  FadeIn,
  None,
};

// Hosts the stack of screens and moves between them. Screens are identified by their type: pushing or
// replacing with the type already on top does nothing (and builds nothing).
//
// Every operation updates the stack at once; only the picture animates afterwards. So a caller (or a test) sees
// the new top, isCurrent() and depth() right away, and a screen taken off the stack is deleted (deleteLater) when
// its exit animation ends. A new operation during a running transition first completes that transition. The screen
// that comes on top takes the keyboard's focus at once (Screen::takeFocus).
class Navigator : public QWidget {
  Q_OBJECT

 public:
  explicit Navigator(AppContext& context, QWidget* parent = nullptr);
  ~Navigator() override;

  AppContext& context() const { return m_context; }

  // Puts a new T(navigator, args...) on top, sliding in from the right. Null when T is already on top.
  template <class T, class... Args>
  T* push(Args&&... args) {
    return static_cast<T*>(
        navigate(Operation::Push, typeid(T), Transition::SlideFromRight, factory<T, Args...>(args...)));
  }

  // Swaps the top screen for a new T with the default transition. Null when T is already on top.
  template <class T, class... Args>
  T* replace(Args&&... args) {
    return replaceWith<T>(Transition::Default, std::forward<Args>(args)...);
  }

  template <class T, class... Args>
  T* replaceWith(Transition transition, Args&&... args) {
    return static_cast<T*>(navigate(Operation::Replace, typeid(T), transition, factory<T, Args...>(args...)));
  }

  // Empties the stack and shows a new T as its only screen, even when a T was on top.
  template <class T, class... Args>
  T* clearAndShow(Transition transition, Args&&... args) {
    return static_cast<T*>(navigate(Operation::ClearAndShow, typeid(T), transition, factory<T, Args...>(args...)));
  }

  // Removes the top screen and shows the one below (sliding to the right). False, and nothing changes, when
  // the top screen is the only one.
  bool back();

  Screen* top() const { return m_stack.empty() ? nullptr : m_stack.back(); }
  int depth() const { return int(m_stack.size()); }
  // Bottom first.
  QList<Screen*> stack() const { return QList<Screen*>(m_stack.begin(), m_stack.end()); }
  template <class T>
  bool isOnTop() const {
    return top() && typeid(*top()) == typeid(T);
  }

  // Shows the text in the message bar at the bottom of the window for 4 seconds.
  void showMessage(const QString& text);
  MessageBar* messageBar() const { return m_messageBar; }

  // With animations off every transition completes inside the call (for rendering and for tests that look at
  // the picture); on by default.
  void setAnimated(bool animated) { m_animated = animated; }
  bool isAnimated() const { return m_animated; }
  bool isTransitionRunning() const { return m_transition.state() == QAbstractAnimation::Running; }
  // How the screen on top is entering; None once it is in place.
  Transition runningTransition() const { return isTransitionRunning() ? m_kind : Transition::None; }
  // Jumps a running transition to its end state.
  void finishTransition();

  static constexpr int kSlideMs = 300;
  static constexpr int kFadeMs = 220;

 signals:
  // After every change of the top screen, with the new top.
  void currentChanged(vantrel::Screen* current);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Operation { Push, Replace, ClearAndShow };
  using Factory = std::function<Screen*()>;

  // Args carry the value categories the caller used, so an lvalue argument is copied, never moved from.
  template <class T, class... Args>
  Factory factory(Args&... args) {
    // Called before navigate() returns, so the references are still alive.
    return [this, &args...]() -> Screen* { return new T(*this, std::forward<Args>(args)...); };
  }

  Screen* navigate(Operation operation, const std::type_info& type, Transition transition, const Factory& make);
  void startTransition(Screen* incoming, Screen* outgoing, Transition transition);
  void applyProgress(qreal progress);

  AppContext& m_context;
  std::vector<Screen*> m_stack;
  MessageBar* m_messageBar;
  bool m_animated = true;

  // The running transition: who enters, who leaves, how; and the screens to delete when it ends.
  QVariantAnimation m_transition;
  QPointer<Screen> m_incoming;
  QPointer<Screen> m_outgoing;
  Transition m_kind = Transition::None;
  std::vector<QPointer<Screen>> m_retired;
};

}  // namespace vantrel
