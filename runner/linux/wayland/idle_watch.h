#pragma once

#include <QString>

#include <memory>

struct ext_idle_notification_v1;
struct org_kde_kwin_idle_timeout;
struct wl_seat;

namespace vantrel {

class WaylandConnection;

// Whether the user was active, as the compositor tells it: idle once nobody has touched the seat's keyboard or
// pointer for a while, active again at the first input. That is all the compositor says: which key was pressed or
// where the pointer went is not told to us, nor would it be read. Through ext_idle_notifier_v1 where the compositor
// offers it, and KDE's older idle protocol (which wlroots compositors such as sway 1.7 offer) otherwise.
//
// Its events come through the connection's event loop; it must not outlive the connection.
class IdleWatch {
 public:
  // Null, with `whyNot` in words fit for a log, when the compositor offers neither protocol or no seat. The user
  // counts as idle after `idleAfterMs` without input, and as active until then.
  static std::unique_ptr<IdleWatch> open(WaylandConnection& connection, int idleAfterMs, QString* whyNot);
  ~IdleWatch();
  IdleWatch(const IdleWatch&) = delete;
  IdleWatch& operator=(const IdleWatch&) = delete;

  // Whether the user was active at any moment since the last call: not idle now, or back from idle in between.
  // False once the compositor has gone, which tells nothing any more.
  bool takeWasActive();

 private:
  IdleWatch(const WaylandConnection& connection, wl_seat* seat);
  void idled();
  void resumed();

  const WaylandConnection& m_connection;
  wl_seat* m_seat;
  // One of the two, as the compositor offers.
  ext_idle_notification_v1* m_notification = nullptr;
  org_kde_kwin_idle_timeout* m_kdeTimeout = nullptr;
  bool m_idle = false;
  bool m_resumedSinceTaken = false;
};

}  // namespace vantrel
