#include "tray_service.h"

#include "core/logger.h"
#include "shell/window_control.h"
#include "tracking/tracker_provider.h"
#include "tray_clock_icon.h"

#include <QStringBuilder>

namespace vantrel {

namespace {

const QString kTag = QStringLiteral("Tray");

}  // namespace

TrayService::TrayService(TrayIcon& icon, WindowControl& window) : m_icon(icon), m_window(window) {}

void TrayService::init(TrackerProvider& tracker) {
  if (m_tracker && m_tracker != &tracker) disconnect(m_tracker, nullptr, this, nullptr);
  m_tracker = &tracker;
  if (!m_initialized) {
    m_initialized = true;
    connect(&m_icon, &TrayIcon::pressed, this, &TrayService::onPressed);
    connect(&m_icon, &TrayIcon::menuItemClicked, this, &TrayService::onMenuItemClicked);
    m_icon.setIcon(trayClockIcon());
    if (!m_icon.isAvailable())
      log(kTag, QStringLiteral("No system tray on this desktop: the window holds every control"));
  }
  connect(m_tracker, &StateHolder::changed, this, &TrayService::refresh, Qt::UniqueConnection);
  m_menuStatus.reset();
  refresh();
}

void TrayService::refresh() {
  if (!m_tracker) return;
  const QString elapsed = m_tracker->elapsedText();
  m_icon.setToolTip(u"Vantrel \u00B7 " % elapsed);
  const TimerStatus status = m_tracker->status();
  if (status != m_menuStatus) {
    m_menuStatus = status;
    rebuildMenu(status, elapsed);
  }
}

void TrayService::rebuildMenu(TimerStatus status, const QString& elapsed) {
  using Type = TrayMenuItem::Type;
  const bool running = status == TimerStatus::active || status == TimerStatus::paused;
  QList<TrayMenuItem> menu;
  const auto add = [&](const QString& key, Type type, const QString& label, bool disabled) {
    menu.append({++m_lastItemId, key, type, label, disabled});
  };
  add(QStringLiteral("time"), Type::normal, elapsed, true);
  add({}, Type::separator, {}, true);
  if (status == TimerStatus::active) add(QStringLiteral("pause"), Type::normal, QStringLiteral("Pause"), false);
  if (status == TimerStatus::paused) add(QStringLiteral("resume"), Type::normal, QStringLiteral("Resume"), false);
  if (running) add(QStringLiteral("end"), Type::normal, QStringLiteral("End Session\u2026"), false);
  add(QStringLiteral("open"), Type::normal, QStringLiteral("Open Vantrel"), false);
  add({}, Type::separator, {}, true);
  add(QStringLiteral("quit"), Type::normal, QStringLiteral("Quit Vantrel"), false);
  m_menu = menu;
  m_icon.setContextMenu(m_menu);
}

void TrayService::onPressed(Qt::MouseButton button) {
  if (button == Qt::LeftButton || button == Qt::RightButton) m_icon.popUpContextMenu();
}

void TrayService::onMenuItemClicked(int id) {
  for (const TrayMenuItem& item : std::as_const(m_menu)) {
    if (item.id == id) return act(item.key);
  }
}

void TrayService::act(const QString& key) {
  if (!m_tracker) return;
  if (key == u"pause") {
    startDetached(m_tracker->pause(), kTag);
  } else if (key == u"resume") {
    startDetached(m_tracker->resume(), kTag);
  } else if (key == u"end" || key == u"open") {
    // A session is ended in the window, where its end can be confirmed and its figures seen.
    showMainWindow();
  } else if (key == u"quit") {
    // The session goes on at the service; the next start offers to resume or end it.
    m_window.destroy();
  }
}

void TrayService::lockWindowSize(QSize size) {
  m_window.setResizable(true);
  m_window.setMinimumSize(QSize(size.width(), 100));
  m_window.setMaximumSize(QSize(size.width(), 4000));
  m_window.setSize(size);
  m_window.setMinimumSize(size);
  m_window.setMaximumSize(size);
  m_window.setResizable(false);
}

void TrayService::showMainWindow() {
  if (m_window.isMinimized()) m_window.restore();
  m_window.show();
  m_window.focus();
}

}  // namespace vantrel
