#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

namespace vantrel {

struct TrayMenuItem {
  enum class Type { normal, separator };

  // What a click reports; the tray service numbers its items so that a click on a menu it has since replaced
  // names no item of the current one.
  int id = 0;
  QString key;
  Type type = Type::normal;
  QString label;
  bool disabled = false;

  friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

// The icon in the desktop's notification area: the port the tray service drives.
class TrayIcon : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Whether the desktop has a notification area to show the icon in.
  virtual bool isAvailable() const = 0;
  virtual void setIcon(const QIcon& icon) = 0;
  virtual void setToolTip(const QString& text) = 0;
  // Replaces the context menu; the icon shows once it has one.
  virtual void setContextMenu(const QList<TrayMenuItem>& items) = 0;
  // Opens the context menu at the pointer without bringing the app's window forward.
  virtual void popUpContextMenu() = 0;

 signals:
  // A mouse button went down on the icon.
  void pressed(Qt::MouseButton button);
  // An item of the context menu was chosen; the id of its TrayMenuItem.
  void menuItemClicked(int id);
};

}  // namespace vantrel
