#pragma once

#include "tracking/timer_status.h"
#include "tray_icon.h"

#include <QList>
#include <QObject>
#include <QSize>

#include <optional>

namespace vantrel {

class TrackerProvider;
class WindowControl;

// The app's icon in the notification area: the running session's time in its tooltip, and a menu that pauses,
// resumes or ends the session, brings the window forward or quits. It also gives the main window its fixed shapes.
class TrayService : public QObject {
  Q_OBJECT

 public:
  TrayService(TrayIcon& icon, WindowControl& window);

  // Once the root view has drawn its first frame. The icon is set up on the first call only; every call binds
  // the tracker and rebuilds the menu.
  void init(TrackerProvider& tracker);
  void refresh();

  // Fixes the window at width × height, going through a resizable state so the platform accepts the new size.
  void lockWindowSize(QSize size);
  void showMainWindow();

  // False where the desktop shows no tray icons: everything is then done from the window.
  bool isIconShown() const { return m_initialized && m_icon.isAvailable(); }

 private:
  void rebuildMenu(TimerStatus status, const QString& elapsed);
  void onPressed(Qt::MouseButton button);
  void onMenuItemClicked(int id);
  void act(const QString& key);

  TrayIcon& m_icon;
  WindowControl& m_window;
  TrackerProvider* m_tracker = nullptr;
  std::optional<TimerStatus> m_menuStatus;
  bool m_initialized = false;
  QList<TrayMenuItem> m_menu;
  int m_lastItemId = 0;
};

}  // namespace vantrel
