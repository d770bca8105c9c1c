#pragma once

#include "desktop/tray_icon.h"

#include <QList>
#include <QStringList>

namespace vantrel::test {

// A tray port that keeps what it was given; a test presses the icon and clicks menu items through its signals:
//
//   emit tray.pressed(Qt::RightButton);            // a press on the icon
//   emit tray.menuItemClicked(tray.idOf("pause"));  // a click on the current menu's "Pause"
class RecordingTrayIcon final : public TrayIcon {
 public:
  bool available = true;
  QIcon icon;
  QStringList toolTips;
  // Every menu set, oldest first.
  QList<QList<TrayMenuItem>> menus;
  int popUps = 0;

  bool isAvailable() const override { return available; }
  void setIcon(const QIcon& newIcon) override { icon = newIcon; }
  void setToolTip(const QString& text) override { toolTips.append(text); }
  void setContextMenu(const QList<TrayMenuItem>& items) override { menus.append(items); }
  void popUpContextMenu() override { ++popUps; }

  QList<TrayMenuItem> menu() const { return menus.isEmpty() ? QList<TrayMenuItem>{} : menus.last(); }
  // The current menu's items as "key" for items and "-" for separators, with "!" after a disabled item's key.
  QStringList menuKeys() const {
    QStringList keys;
    for (const TrayMenuItem& item : menu()) {
      if (item.type == TrayMenuItem::Type::separator) {
        keys << QStringLiteral("-");
      } else {
        keys << item.key + (item.disabled ? QStringLiteral("!") : QString());
      }
    }
    return keys;
  }
  // The id of the current menu's item with `key`; 0 when there is none.
  int idOf(const QString& key) const {
    for (const TrayMenuItem& item : menu()) {
      if (item.key == key) return item.id;
    }
    return 0;
  }
  QString labelOf(const QString& key) const {
    for (const TrayMenuItem& item : menu()) {
      if (item.key == key) return item.label;
    }
    return {};
  }
};

}  // namespace vantrel::test
