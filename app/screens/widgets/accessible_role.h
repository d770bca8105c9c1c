#pragma once

#include <QAccessible>

class QWidget;

namespace vantrel {

// What a screen reader calls a widget that paints itself. Qt takes any plain QWidget for a bare "filler", whatever it
// shows; a widget that is a text, a list or a field says which here, in its constructor, before anything asks:
// before its accessible name is set, which Qt announces, and so answers for, at once.
class AccessibleRole {
 public:
  static void assign(QWidget* widget, QAccessible::Role role);
  // Once per application, before its first window: Qt then asks here for the role of every widget.
  static void install();
};

}  // namespace vantrel
