#pragma once

class QWidget;

namespace vantrel {

// The window's tab order seen from one part of it (a screen, a sheet, the scrim under an open list): the controls
// of that part Tab stops at, and the next of them along the order.
class FocusChain {
 public:
  // Whether `widget` lies inside `within` and Tab would stop at it now: shown there, enabled, taking the focus by
  // Tab. False for none.
  static bool isTabStop(const QWidget* widget, const QWidget* within);
  // The first tab stop inside `within` after `from` in the tab order (before it, going backwards); the order is a
  // ring, so the walk ends back at `from`. Null when there is none.
  static QWidget* next(const QWidget* from, const QWidget* within, bool forward);
};

}  // namespace vantrel
