#include "wayland_screen_capture.h"

#include "core/logger.h"
#include "portal/portal_screen_cast.h"
#include "wayland/screencopy_capture.h"

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("ScreenCaptureChannel");

}  // namespace

WaylandScreenCapture::WaylandScreenCapture(DesktopSession session) : m_session(std::move(session)) {}

WaylandScreenCapture::~WaylandScreenCapture() = default;

void WaylandScreenCapture::offerGrant(const QString& grant) {
  const std::lock_guard state(m_state);
  m_offeredGrant = grant;
}

QString WaylandScreenCapture::grant() const {
  if (PortalScreenCast* portal = m_portal) return portal->restoreToken();
  const std::lock_guard state(m_state);
  return m_offeredGrant;
}

std::optional<RecordingLimit> WaylandScreenCapture::limit() const {
  const std::lock_guard state(m_state);
  return m_limit;
}

void WaylandScreenCapture::chooseWay() {
  m_chosen = true;
  QString whyNoPortal;
  std::unique_ptr<PortalScreenCast> portal = PortalScreenCast::open(grant(), &whyNoPortal);
  if (portal) {
    m_portal = portal.get();
    m_way = std::move(portal);
    return;
  }
  log(kTag, u"Screen sharing through the desktop portal: " % whyNoPortal);
  QString whyNoScreencopy;
  m_way = ScreencopyCapture::open(m_session.waylandDisplay, &whyNoScreencopy);
  if (m_way) return;
  log(kTag, u"Screen copies from the compositor: " % whyNoScreencopy);
  const std::lock_guard state(m_state);
  m_limit = RecordingLimit{"screenshots", true,
                           QStringLiteral("Screenshots can't be taken: %1 offers apps no screen sharing portal and "
                                          "no other way to capture the screen.")
                               .arg(m_session.desktopName())};
}

MonitorCapture::Result WaylandScreenCapture::toFiles(const QString& base) {
  const std::lock_guard turn(m_turn);
  if (!m_chosen) chooseWay();
  if (!m_way) return {{}, limit()->notice};
  Result result = m_way->toFiles(base);
  if (!result.refusal.isEmpty()) {
    const std::lock_guard state(m_state);
    m_limit = RecordingLimit{"screenshots", true, result.refusal};
  }
  return result;
}

}  // namespace vantrel
