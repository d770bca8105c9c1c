#include "portal_screen_cast.h"

#include "capture_file_name.h"
#include "core/logger.h"
#include "portal_bus.h"
#include "screen_cast_streams.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

const QString logTag = QStringLiteral("PortalScreenCast");
// The user may read the portal's dialog before answering it.
constexpr auto dialogWait = 45s;
constexpr auto frameWait = 3s;
// A resumed stream's producer sends a frame within a frame or two, where it sends one at all.
constexpr auto resumedFrameWait = 1s;
constexpr quint32 monitorSource = 1;
constexpr quint32 hiddenCursor = 1;
// Restore tokens and persist_mode came with this version of the interface.
constexpr quint32 persistingVersion = 4;

}  // namespace

std::unique_ptr<PortalScreenCast> PortalScreenCast::open(QString restoreToken, QString* whyNot) {
  std::unique_ptr<PortalBus> bus = PortalBus::connect(whyNot);
  if (!bus) return nullptr;
  const std::optional<QVariantMap> properties = bus->properties(QStringLiteral("org.freedesktop.portal.ScreenCast"));
  if (!properties) {
    if (whyNot) *whyNot = QStringLiteral("the desktop has no portal that shares the screen");
    return nullptr;
  }
  if (!(properties->value(QStringLiteral("AvailableSourceTypes")).toUInt() & monitorSource)) {
    if (whyNot) *whyNot = QStringLiteral("the desktop's portal shares no monitor");
    return nullptr;
  }
  const ScreenCastSession::Offer offer{
      .hidesCursor = (properties->value(QStringLiteral("AvailableCursorModes")).toUInt() & hiddenCursor) != 0,
      .persists = properties->value(QStringLiteral("version")).toUInt() >= persistingVersion,
  };
  return std::unique_ptr<PortalScreenCast>(new PortalScreenCast(std::move(bus), offer, std::move(restoreToken)));
}

PortalScreenCast::PortalScreenCast(std::unique_ptr<PortalBus> bus, ScreenCastSession::Offer offer, QString restoreToken)
    : m_bus(std::move(bus)), m_offer(offer), m_restoreToken(std::move(restoreToken)) {}

PortalScreenCast::~PortalScreenCast() = default;

MonitorCapture::Result PortalScreenCast::toFiles(const QString& base) {
  const std::lock_guard turn(m_turn);
  if (!m_refused.isEmpty()) return {{}, m_refused};
  if (m_session && (m_session->isClosed() || (m_streams && m_streams->isLost()))) endSession();
  const bool resumed = m_streams && !m_keepStreams;
  if (!m_streams) {
    const QString refusal = startSession();
    if (!refusal.isEmpty()) return {{}, refusal};
  }
  const QList<QImage> frames = m_streams->grab(resumed ? resumedFrameWait : frameWait);
  if (resumed && frames.contains(QImage())) {
    // Its producer sends a frame only once the screen changes (xdg-desktop-portal-wlr does, for a new session as
    // for a resumed one): paused between captures, its streams would never show a still screen. Running, they
    // hold the latest frame, which shows the screen as it is.
    log(logTag, QStringLiteral("A resumed screen-cast stream sent no frame: the streams run between captures now"));
    m_keepStreams = true;
    m_streams->keepStreaming();
  }
  Result result;
  for (const QImage& frame : frames) {
    const QString path = captureFileName(base, int(result.files.size()));
    if (m_writer.write(frame, path)) result.files.append(path);
  }
  if (result.files.isEmpty()) {
    result.refusal = QStringLiteral(
        "No screenshot was taken: the desktop's screen sharing sent no picture. Vantrel tries again at the next "
        "screenshot.");
  }
  return result;
}

void PortalScreenCast::endSession() {
  m_streams.reset();
  m_session.reset();
}

QString PortalScreenCast::startSession() {
  m_session = std::make_unique<ScreenCastSession>(*m_bus, m_offer);
  const ScreenCastSession::Outcome outcome = m_session->start(restoreToken(), dialogWait);
  if (outcome == ScreenCastSession::Outcome::Started) {
    if (!m_session->restoreToken().isEmpty()) {
      const std::lock_guard hold(m_tokenLock);
      m_restoreToken = m_session->restoreToken();
    }
    QString whyNot = QStringLiteral("the portal gave no PipeWire remote");
    if (const int remote = m_session->openPipeWireRemote(); remote >= 0) {
      m_streams = ScreenCastStreams::open(remote, m_session->nodes(), &whyNot);
    }
    if (m_streams) {
      if (m_keepStreams) m_streams->keepStreaming();
      return {};
    }
    log(logTag, QStringLiteral("The screen-cast streams could not be read: ") + whyNot);
  }
  endSession();
  switch (outcome) {
    case ScreenCastSession::Outcome::Declined:
      m_refused = QStringLiteral(
          "Screenshots are off: screen sharing was not allowed. Vantrel asks again when it starts next.");
      return m_refused;
    case ScreenCastSession::Outcome::Failed:
      m_refused = QStringLiteral(
          "Screenshots are off: the desktop could not share the screen. Vantrel tries again when it starts next.");
      return m_refused;
    case ScreenCastSession::Outcome::Unanswered:
      return QStringLiteral(
          "No screenshot was taken: the question to share the screen was not answered. Vantrel asks again at the "
          "next screenshot.");
    case ScreenCastSession::Outcome::Started:
    case ScreenCastSession::Outcome::Broken:
      break;
  }
  return QStringLiteral(
      "No screenshot was taken: the desktop's screen sharing did not work. Vantrel tries again at the next "
      "screenshot.");
}

QString PortalScreenCast::restoreToken() const {
  const std::lock_guard hold(m_tokenLock);
  return m_restoreToken;
}

}  // namespace vantrel
