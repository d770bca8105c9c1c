#include "accessible_role.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace vantrel {
namespace {

constexpr char kRoleProperty[] = "vantrelAccessibleRole";

// Asked for each class of an object, most derived first; a widget with no role of ours is left to Qt's own.
QAccessibleInterface* withAssignedRole(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const QVariant role = widget->property(kRoleProperty);
  if (!role.isValid()) return nullptr;
  return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

}  // namespace

void AccessibleRole::assign(QWidget* widget, QAccessible::Role role) {
  widget->setProperty(kRoleProperty, int(role));
}

void AccessibleRole::install() {
  // Qt keeps a factory once, however often it is installed.
  QAccessible::installFactory(withAssignedRole);
}

}  // namespace vantrel
