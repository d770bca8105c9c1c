#pragma once

#include "wayland/wayland_registry.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>

struct wl_display;
struct wl_shm;
struct zwlr_screencopy_manager_v1;

namespace vantrel {

// A blocking connection of its own to a wlroots compositor for copying outputs' pixels (zwlr_screencopy_manager_v1
// into wl_shm buffers), for worker threads: every wait has a deadline, so a compositor that stops answering costs
// seconds, never a hung thread. Use from one thread at a time.
class ScreencopySession {
 public:
  // Null, with `whyNot` in words fit for a log, when no compositor answers at `displayName` (empty for
  // $WAYLAND_DISPLAY) or it offers no screencopy or shared memory.
  static std::unique_ptr<ScreencopySession> open(const QString& displayName, QString* whyNot);
  ~ScreencopySession();
  ScreencopySession(const ScreencopySession&) = delete;
  ScreencopySession& operator=(const ScreencopySession&) = delete;

  // Reads what the compositor sent since the last use (outputs plugged in or out). False when it has gone or does
  // not answer: the session is then of no more use.
  bool refresh();
  // The outputs in the order the compositor announced them, at most MonitorGrabber::maxMonitors.
  QList<WaylandRegistry::Global> outputs() const;
  // The output's pixels at full resolution, upright, as RGB32 or ARGB32. Null when the compositor failed the copy,
  // offered no buffer we read (only 32-bit XRGB or ARGB is) or one above MonitorGrabber::maxPixels, or did not
  // answer in time; refresh() then says whether the session is still of use.
  QImage capture(const WaylandRegistry::Global& output);

 private:
  ScreencopySession(wl_display* display, std::unique_ptr<WaylandRegistry> registry);

  wl_display* m_display;
  std::unique_ptr<WaylandRegistry> m_registry;
  wl_shm* m_shm = nullptr;
  zwlr_screencopy_manager_v1* m_manager = nullptr;
  // A copy the compositor did not finish in time: whatever it sends late is no longer what we expect.
  bool m_stalled = false;
};

}  // namespace vantrel
