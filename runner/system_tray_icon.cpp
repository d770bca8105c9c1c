#include "system_tray_icon.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace vantrel {

SystemTrayIcon::SystemTrayIcon() {
  connect(&m_icon, &QSystemTrayIcon::activated, this, &SystemTrayIcon::onActivated);
}

SystemTrayIcon::~SystemTrayIcon() {
  delete m_menu;
}

void SystemTrayIcon::setToolTip(const QString& text) {
  // Set every second while a session runs; an unchanged text would still make the panel repaint the icon.
  if (m_icon.toolTip() != text) m_icon.setToolTip(text);
}

QMenu* makeTrayMenu(const QList<TrayMenuItem>& items) {
  auto* menu = new QMenu;
  menu->setObjectName(QStringLiteral("trayMenu"));
  for (const TrayMenuItem& item : items) {
    if (item.type == TrayMenuItem::Type::separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(item.label);
    action->setObjectName(item.key);
    action->setEnabled(!item.disabled);
    action->setData(item.id);
  }
  return menu;
}

void SystemTrayIcon::setContextMenu(const QList<TrayMenuItem>& items) {
  QMenu* menu = makeTrayMenu(items);
  connect(menu, &QMenu::triggered, this, [this](QAction* action) { emit menuItemClicked(action->data().toInt()); });
  m_icon.setContextMenu(menu);
  // A choice in the old menu is what replaced it (a pause changes the menu): it goes once that choice is handled.
  if (m_menu) m_menu->deleteLater();
  m_menu = menu;
  if (!m_icon.isVisible()) m_icon.show();
}

void SystemTrayIcon::popUpContextMenu() {
  // On X11 Qt opens the menu itself on a right press; a second pop-up would move it.
  if (m_menu && !m_menu->isVisible()) m_menu->popup(QCursor::pos());
}

void SystemTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger) emit pressed(Qt::LeftButton);
  if (reason == QSystemTrayIcon::Context) emit pressed(Qt::RightButton);
}

}  // namespace vantrel
