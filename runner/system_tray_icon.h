#pragma once

#include "desktop/tray_icon.h"

#include <QPointer>
#include <QSystemTrayIcon>

class QMenu;

namespace vantrel {

// The menu as the panel shows it: each item an action whose data is the item's id.
QMenu* makeTrayMenu(const QList<TrayMenuItem>& items);

// The tray port over QSystemTrayIcon: an XEmbed icon in an X11 panel, a StatusNotifierItem where the desktop
// offers one, the notification area on Windows.
class SystemTrayIcon final : public TrayIcon {
  Q_OBJECT

 public:
  SystemTrayIcon();
  ~SystemTrayIcon() override;

  bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  void setIcon(const QIcon& icon) override { m_icon.setIcon(icon); }
  void setToolTip(const QString& text) override;
  void setContextMenu(const QList<TrayMenuItem>& items) override;
  void popUpContextMenu() override;

 private:
  void onActivated(QSystemTrayIcon::ActivationReason reason);

  QSystemTrayIcon m_icon;
  QPointer<QMenu> m_menu;
};

}  // namespace vantrel
