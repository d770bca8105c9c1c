#include "wayland_screen_capture.h"

#include "core/logger.h"
#include "portal/portal_screen_cast.h"
#include "portal/portal_screenshot.h"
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

void WaylandScreenCapture::setScreens(const QList<QRect>& screens) {
  const std::lock_guard state(m_state);
  m_screens = screens;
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
  // A wlroots compositor copies every output whenever asked. Its portal shares one output a session, and after a
  // pause sends no picture of a screen that has not changed since: screenshots would go missing.
  const bool wlroots = m_session.compositor == DesktopSession::Compositor::Wlroots;
  QString whyNoScreencopy;
  if (wlroots) {
    m_way = ScreencopyCapture::open(m_session.waylandDisplay, &whyNoScreencopy);
    if (m_way) return;
    log(kTag, u"Screen copies from the compositor: " % whyNoScreencopy);
  }
  QString whyNoPortal;
  std::unique_ptr<PortalScreenCast> portal = PortalScreenCast::open(grant(), &whyNoPortal);
  if (portal) {
    m_portal = portal.get();
    m_way = std::move(portal);
    return;
  }
  log(kTag, u"Screen sharing through the desktop portal: " % whyNoPortal);
  QString whyNoScreenshot;
  QList<QRect> screens;
  {
    const std::lock_guard state(m_state);
    screens = m_screens;
  }
  m_way = PortalScreenshot::open(screens, &whyNoScreenshot);
  if (m_way) return;
  log(kTag, u"Screenshots through the desktop portal: " % whyNoScreenshot);
  if (!wlroots) {
    m_way = ScreencopyCapture::open(m_session.waylandDisplay, &whyNoScreencopy);
    if (m_way) return;
    log(kTag, u"Screen copies from the compositor: " % whyNoScreencopy);
  }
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
  const std::lock_guard state(m_state);
  if (!result.refusal.isEmpty()) {
    m_limit = RecordingLimit{"screenshots", true, result.refusal};
  } else if (m_portal && !result.files.isEmpty() && result.files.size() < m_screens.size()) {
    // The user shares what they chose, and some portals (sway's) share one screen a session.
    m_limit = RecordingLimit{"screenshots", false,
                             QStringLiteral("Screenshots show %1 of your %2 screens: that is what %3 shares with "
                                            "Vantrel.")
                                 .arg(result.files.size())
                                 .arg(m_screens.size())
                                 .arg(m_session.desktopName())};
  } else {
    m_limit.reset();
  }
  return result;
}

}  // namespace vantrel
