#include "focus_chain.h"

#include <QWidget>

namespace vantrel {

bool FocusChain::isTabStop(const QWidget* widget, const QWidget* within) {
  return widget && within->isAncestorOf(widget) && widget->isVisibleTo(within) && widget->isEnabled() &&
         (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QWidget* FocusChain::next(const QWidget* from, const QWidget* within, bool forward) {
  const auto step = [forward](const QWidget* widget) {
    return forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
  };
  for (QWidget* widget = step(from); widget != from; widget = step(widget)) {
    if (isTabStop(widget, within)) return widget;
  }
  return nullptr;
}

}  // namespace vantrel
