#pragma once

#include "desktop_session.h"
#include "monitor_capture.h"
#include "recording_limit.h"

#include <QList>
#include <QRect>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace vantrel {

class PortalScreenCast;

// Screenshots on a Wayland desktop, where XWayland would see only black: on a wlroots compositor (sway and its
// kin) through its screencopy, of every output; elsewhere (GNOME, KDE Plasma) through the desktop portal's screen
// sharing, which the user allows once; else the portal's Screenshot, cut into screens; else screencopy. The way is
// chosen at the first capture, on the worker that runs it, because asking the portal takes a moment; a desktop with
// neither refuses every capture, in words fit to show.
//
// The portal's grant (its restore token) comes from the app, which keeps it, before the first capture, and the
// latest one goes back to it after each. All of it may be used from any thread.
class WaylandScreenCapture : public MonitorCapture {
 public:
  explicit WaylandScreenCapture(DesktopSession session);
  ~WaylandScreenCapture() override;

  Result toFiles(const QString& base) override;

  // The grant the app kept from an earlier run; only the first capture's way uses it.
  void offerGrant(const QString& grant);
  // The desktop's screens in its logical layout, as the window system tells the UI thread: the Screenshot portal
  // cuts its one image by them, and a screen cast that shares fewer is said.
  void setScreens(const QList<QRect>& screens);
  // The latest grant the portal gave; empty when none.
  QString grant() const;
  // Where screenshots are not taken, or not of every screen, on this desktop.
  std::optional<RecordingLimit> limit() const;

 private:
  void chooseWay();

  const DesktopSession m_session;
  std::mutex m_turn;
  bool m_chosen = false;
  std::unique_ptr<MonitorCapture> m_way;
  // The portal, when it is the way; read by grant() on other threads.
  std::atomic<PortalScreenCast*> m_portal = nullptr;

  mutable std::mutex m_state;
  QString m_offeredGrant;
  QList<QRect> m_screens;
  std::optional<RecordingLimit> m_limit;
};

}  // namespace vantrel
