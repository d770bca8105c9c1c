#include "navigator.h"

#include "composition/app_context.h"
#include "message_bar.h"

#include <QGraphicsOpacityEffect>
#include <QResizeEvent>

namespace vantrel {

Navigator::Navigator(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_messageBar(new MessageBar(context.timers, this)) {
  setObjectName(QStringLiteral("navigator"));
  m_transition.setStartValue(0.0);
  m_transition.setEndValue(1.0);
  connect(&m_transition, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { applyProgress(value.toReal()); });
  connect(&m_transition, &QVariantAnimation::finished, this, &Navigator::finishTransition);
}

Navigator::~Navigator() {
  m_transition.stop();
  // Screens go first, while the navigator they refer to is still whole; none of them is current meanwhile.
  const QList<Screen*> screens = findChildren<Screen*>(Qt::FindDirectChildrenOnly);
  m_stack.clear();
  m_retired.clear();
  qDeleteAll(screens);
}

bool Navigator::back() {
  if (m_stack.size() < 2) return false;
  finishTransition();
  Screen* leaving = m_stack.back();
  m_stack.pop_back();
  leaving->onLeaveStack();
  m_retired.emplace_back(leaving);
  startTransition(m_stack.back(), leaving, Transition::SlideFromLeft);
  emit currentChanged(m_stack.back());
  return true;
}

void Navigator::showMessage(const QString& text) {
  m_messageBar->showMessage(text);
}

Screen* Navigator::navigate(Operation operation, const std::type_info& type, Transition transition,
                            const Factory& make) {
  if (operation != Operation::ClearAndShow && top() && typeid(*top()) == type) return nullptr;
  finishTransition();

  Screen* outgoing = top();
  // Covered, it gets its focus back when it is on top again.
  if (operation == Operation::Push && outgoing) outgoing->rememberFocus();
  std::vector<Screen*> removed;
  if (operation == Operation::Replace && outgoing) {
    removed.push_back(outgoing);
    m_stack.pop_back();
  } else if (operation == Operation::ClearAndShow) {
    removed = std::move(m_stack);
    m_stack.clear();
  }
  for (Screen* screen : removed) screen->onLeaveStack();
  Screen* incoming = make();
  m_stack.push_back(incoming);

  for (Screen* screen : removed) {
    // The one on display leaves with the animation; those below it were hidden already.
    if (screen == outgoing) {
      m_retired.emplace_back(screen);
    } else {
      screen->deleteLater();
    }
  }
  startTransition(incoming, outgoing, transition);
  emit currentChanged(incoming);
  return incoming;
}

void Navigator::startTransition(Screen* incoming, Screen* outgoing, Transition transition) {
  if (transition == Transition::Default) transition = Transition::FadeIn;
  m_incoming = incoming;
  m_outgoing = outgoing;
  m_kind = transition;

  incoming->setGeometry(rect());
  incoming->show();
  incoming->raise();
  m_messageBar->raise();
  // Before the one leaving is hidden, so the focus moves straight to the new screen rather than on down the tab order.
  incoming->takeFocus();

  if (!m_animated || transition == Transition::None || !outgoing || !isVisible() || width() <= 0) {
    finishTransition();
    return;
  }
  if (transition == Transition::FadeIn) {
    auto* effect = new QGraphicsOpacityEffect(incoming);
    effect->setOpacity(0.0);
    incoming->setGraphicsEffect(effect);
    m_transition.setDuration(kFadeMs);
    m_transition.setEasingCurve(QEasingCurve::InOutQuad);
  } else {
    m_transition.setDuration(kSlideMs);
    m_transition.setEasingCurve(QEasingCurve::OutCubic);
  }
  applyProgress(0.0);
  m_transition.start();
}

void Navigator::applyProgress(qreal progress) {
  const int w = width();
  switch (m_kind) {
    case Transition::SlideFromRight:
      if (m_incoming) m_incoming->move(qRound(w * (1.0 - progress)), 0);
      if (m_outgoing) m_outgoing->move(qRound(-w * progress), 0);
      break;
    case Transition::SlideFromLeft:
      if (m_incoming) m_incoming->move(qRound(-w * (1.0 - progress)), 0);
      if (m_outgoing) m_outgoing->move(qRound(w * progress), 0);
      break;
    case Transition::FadeIn:
      if (m_incoming) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_incoming->graphicsEffect())) {
          effect->setOpacity(progress);
        }
      }
      break;
    case Transition::Default:
    case Transition::None:
      break;
  }
}

void Navigator::finishTransition() {
  if (m_transition.state() != QAbstractAnimation::Stopped) m_transition.stop();
  if (m_incoming) {
    m_incoming->setGraphicsEffect(nullptr);
    m_incoming->move(0, 0);
  }
  if (m_outgoing && m_outgoing != m_incoming) {
    // Still on the stack (covered by a push) it waits hidden; otherwise it is retired below.
    m_outgoing->hide();
    m_outgoing->move(0, 0);
  }
  for (const QPointer<Screen>& screen : m_retired) {
    if (!screen) continue;
    screen->hide();
    screen->deleteLater();
  }
  m_retired.clear();
  m_incoming = nullptr;
  m_outgoing = nullptr;
  m_kind = Transition::None;
}

void Navigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  finishTransition();
  for (Screen* screen : m_stack) screen->setGeometry(rect());
}

}  // namespace vantrel
