#include "accessible_role.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace vantrel {
namespace {

constexpr char kRoleProperty[] = "vantrelAccessibleRole";
constexpr char kHiddenProperty[] = "vantrelAccessibleHidden";
constexpr char kPressProperty[] = "vantrelAccessiblePress";
constexpr char kSelectedProperty[] = "vantrelAccessibleSelected";
constexpr char kNameProperty[] = "vantrelAccessibleName";

using Press = std::function<void()>;
using NameSource = std::function<QString()>;

// Everything is read from the widget when asked, so that what it says later (selected, a new name) is what a screen
// reader gets.
class AssignedAccessible final : public QAccessibleWidget {
 public:
  explicit AssignedAccessible(QWidget* widget)
      : QAccessibleWidget(widget, QAccessible::Role(widget->property(kRoleProperty).toInt())) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // Qt's bridge then says neither visible nor showing, which is what makes screen readers skip an object.
    if (widget()->property(kHiddenProperty).toBool()) state.invisible = true;
    const QVariant selected = widget()->property(kSelectedProperty);
    if (selected.isValid()) {
      state.selectable = true;
      state.selected = selected.toBool();
    }
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    const QVariant source = widget()->property(kNameProperty);
    if (kind == QAccessible::Name && source.isValid()) return source.value<NameSource>()();
    const QString text = QAccessibleWidget::text(kind);
    // A label made a heading keeps the words Qt's own label would have given.
    const auto* label = qobject_cast<const QLabel*>(widget());
    if (kind == QAccessible::Name && text.isEmpty() && label) return label->text();
    return text;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (press()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    const Press tap = press();
    if (name == pressAction() && tap && widget()->isEnabled()) {
      tap();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  Press press() const { return widget()->property(kPressProperty).value<Press>(); }
};

// Asked for each class of an object, most derived first; a widget with no role of ours is left to Qt's own.
QAccessibleInterface* withAssignedRole(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget || !widget->property(kRoleProperty).isValid()) return nullptr;
  return new AssignedAccessible(widget);
}

// Qt keeps the first answer it gets for an object; it may have had one already (a QLabel's text is announced as it
// is set).
void forgetEarlierAnswer(QWidget* widget) {
  if (!QAccessible::isActive()) return;
  if (QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
}

}  // namespace

void AccessibleRole::assign(QWidget* widget, QAccessible::Role role) {
  widget->setProperty(kRoleProperty, int(role));
  forgetEarlierAnswer(widget);
}

void AccessibleRole::hide(QWidget* widget) {
  widget->setProperty(kHiddenProperty, true);
  assign(widget, QAccessible::Graphic);
}

void AccessibleRole::setPress(QWidget* widget, std::function<void()> press) {
  widget->setProperty(kPressProperty, QVariant::fromValue(Press(std::move(press))));
}

void AccessibleRole::setSelected(QWidget* widget, bool selected) {
  widget->setProperty(kSelectedProperty, selected);
}

void AccessibleRole::setNameSource(QWidget* widget, std::function<QString()> name) {
  widget->setProperty(kNameProperty, QVariant::fromValue(NameSource(std::move(name))));
}

void AccessibleRole::announceName(QWidget* widget) {
  QAccessibleEvent event(widget, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void AccessibleRole::install() {
  // Qt keeps a factory once, however often it is installed.
  QAccessible::installFactory(withAssignedRole);
}

}  // namespace vantrel
