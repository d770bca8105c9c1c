#include "wayland/idle_watch.h"

#include "wayland/wayland_connection.h"

#include <ext-idle-notify-v1-client-protocol.h>
#include <idle-client-protocol.h>
#include <wayland-client.h>

#include <algorithm>

namespace vantrel {

namespace {

// The versions whose events are handled here.
constexpr uint32_t kSeatVersion = 5;
constexpr uint32_t kNotifierVersion = 1;
constexpr uint32_t kKdeIdleVersion = 1;

}  // namespace

std::unique_ptr<IdleWatch> IdleWatch::open(WaylandConnection& connection, int idleAfterMs, QString* whyNot) {
  auto* notifier = connection.bind<ext_idle_notifier_v1>(ext_idle_notifier_v1_interface, kNotifierVersion);
  auto* kdeIdle = notifier ? nullptr : connection.bind<org_kde_kwin_idle>(org_kde_kwin_idle_interface, kKdeIdleVersion);
  if (!notifier && !kdeIdle) {
    *whyNot = QStringLiteral("the compositor offers no idle notifications");
    return nullptr;
  }
  auto* seat = connection.bind<wl_seat>(wl_seat_interface, kSeatVersion);
  if (!seat) {
    *whyNot = QStringLiteral("the compositor offers no seat");
    if (notifier) ext_idle_notifier_v1_destroy(notifier);
    if (kdeIdle) org_kde_kwin_idle_destroy(kdeIdle);
    return nullptr;
  }
  std::unique_ptr<IdleWatch> watch(new IdleWatch(connection, seat));
  const uint32_t timeout = uint32_t(std::max(0, idleAfterMs));
  if (notifier) {
    static const ext_idle_notification_v1_listener listener{
        .idled = [](void* data, ext_idle_notification_v1*) { static_cast<IdleWatch*>(data)->idled(); },
        .resumed = [](void* data, ext_idle_notification_v1*) { static_cast<IdleWatch*>(data)->resumed(); },
    };
    watch->m_notification = ext_idle_notifier_v1_get_idle_notification(notifier, timeout, seat);
    ext_idle_notification_v1_add_listener(watch->m_notification, &listener, watch.get());
    // The notification stays valid without it.
    ext_idle_notifier_v1_destroy(notifier);
  } else {
    static const org_kde_kwin_idle_timeout_listener listener{
        .idle = [](void* data, org_kde_kwin_idle_timeout*) { static_cast<IdleWatch*>(data)->idled(); },
        .resumed = [](void* data, org_kde_kwin_idle_timeout*) { static_cast<IdleWatch*>(data)->resumed(); },
    };
    watch->m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(kdeIdle, seat, timeout);
    org_kde_kwin_idle_timeout_add_listener(watch->m_kdeTimeout, &listener, watch.get());
    // The protocol has no request to let go of it: only our side of it goes.
    org_kde_kwin_idle_destroy(kdeIdle);
  }
  return watch;
}

IdleWatch::IdleWatch(const WaylandConnection& connection, wl_seat* seat) : m_connection(connection), m_seat(seat) {}

IdleWatch::~IdleWatch() {
  if (m_notification) ext_idle_notification_v1_destroy(m_notification);
  if (m_kdeTimeout) org_kde_kwin_idle_timeout_release(m_kdeTimeout);
  if (wl_seat_get_version(m_seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(m_seat);
  } else {
    wl_seat_destroy(m_seat);
  }
}

bool IdleWatch::takeWasActive() {
  const bool wasActive = !m_connection.isLost() && (!m_idle || m_resumedSinceTaken);
  m_resumedSinceTaken = false;
  return wasActive;
}

void IdleWatch::idled() {
  m_idle = true;
}

void IdleWatch::resumed() {
  m_idle = false;
  m_resumedSinceTaken = true;
}

}  // namespace vantrel
