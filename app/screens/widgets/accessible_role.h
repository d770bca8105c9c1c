#pragma once

#include <QAccessible>

#include <functional>

class QWidget;

namespace vantrel {

// What a screen reader is told about a widget that paints itself. Qt takes any plain QWidget for a bare "filler",
// whatever it shows, with no action and no state but the ones every widget has; a widget that is a text, a list, a
// field or a picture says so here. Whatever Qt answered for the widget before is forgotten, so a role given after
// its name was set (and announced) still holds.
class AccessibleRole {
 public:
  static void assign(QWidget* widget, QAccessible::Role role);
  // A picture that only decorates, or words that the widget around them says already: screen readers pass it by, as
  // they pass by what is not on the screen.
  static void hide(QWidget* widget);
  // What a screen reader's "Press" runs: the widget's own tap, for a widget that takes taps without being a button.
  static void setPress(QWidget* widget, std::function<void()> press);
  // For one of a list's items: whether it is the chosen one, which a screen reader says with its name.
  static void setSelected(QWidget* widget, bool selected);
  // For words that change too often to announce each time (a running clock): the name is read from `name` whenever
  // a screen reader asks, and a change is announced only by announceName().
  static void setNameSource(QWidget* widget, std::function<QString()> name);
  static void announceName(QWidget* widget);
  // Once per application, before its first window: Qt then asks here for the role of every widget.
  static void install();
};

}  // namespace vantrel
