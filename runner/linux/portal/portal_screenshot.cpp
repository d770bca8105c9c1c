#include "portal_screenshot.h"

#include "capture_file_name.h"
#include "monitor_grabber.h"
#include "portal_bus.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QUrl>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// The portal may ask the user first.
constexpr auto answerWait = 45s;
// A PNG of the largest desktop we read is far smaller; a larger file is not a screenshot.
constexpr qint64 maxFileBytes = 256 * 1024 * 1024;

// The bytes of the file a file:// URI names, when it is a regular file of ours within the size bound; the file is
// removed once read (the portal wrote it for us). Empty otherwise, and then a file not ours is left alone.
QByteArray takeOwnFile(const QString& uri) {
  const QUrl url(uri, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty()) return {};
  const QByteArray path = QFile::encodeName(url.toLocalFile());
  if (path.isEmpty() || path.contains('\0')) return {};
  // Not through a link, and no waiting on a pipe someone put there.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {};
  QByteArray bytes;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid()) {
    if (status.st_size > 0 && status.st_size <= maxFileBytes) {
      bytes.resize(qsizetype(status.st_size));
      qsizetype got = 0;
      while (got < bytes.size()) {
        const ssize_t read = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += read;
      }
      bytes.truncate(got);
    }
    unlink(path.constData());
  }
  ::close(fd);
  return bytes;
}

QImage decode(QByteArray bytes) {
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || qint64(size.width()) * size.height() > MonitorGrabber::maxPixels) return {};
  return reader.read();
}

// Each monitor's part of the desktop's image, scaled from the layout to the image when their sizes differ (a
// desktop whose monitors' scale is not 1); a null image for a monitor outside the image.
QList<QImage> cutIntoMonitors(const QImage& desktop, const QList<QRect>& monitors) {
  if (monitors.isEmpty()) return {desktop};
  QRect layout;
  for (const QRect& monitor : monitors) layout |= monitor;
  if (layout.isEmpty()) return {};
  const double xScale = double(desktop.width()) / layout.width();
  const double yScale = double(desktop.height()) / layout.height();
  QList<QImage> parts;
  for (const QRect& monitor : monitors) {
    const int left = int(std::lround((monitor.x() - layout.x()) * xScale));
    const int top = int(std::lround((monitor.y() - layout.y()) * yScale));
    const int right = int(std::lround((monitor.x() + monitor.width() - layout.x()) * xScale));
    const int bottom = int(std::lround((monitor.y() + monitor.height() - layout.y()) * yScale));
    const QRect part = QRect(left, top, right - left, bottom - top) & desktop.rect();
    parts.append(part.isEmpty() ? QImage() : desktop.copy(part));
  }
  return parts;
}

}  // namespace

std::unique_ptr<PortalScreenshot> PortalScreenshot::open(QList<QRect> monitors, QString* whyNot) {
  std::unique_ptr<PortalBus> bus = PortalBus::connect(whyNot);
  if (!bus) return nullptr;
  if (!bus->properties(QStringLiteral("org.freedesktop.portal.Screenshot"))) {
    if (whyNot) *whyNot = QStringLiteral("the desktop has no portal that takes screenshots");
    return nullptr;
  }
  if (monitors.size() > MonitorGrabber::maxMonitors) monitors.resize(MonitorGrabber::maxMonitors);
  return std::unique_ptr<PortalScreenshot>(new PortalScreenshot(std::move(bus), std::move(monitors)));
}

PortalScreenshot::PortalScreenshot(std::unique_ptr<PortalBus> bus, QList<QRect> monitors)
    : m_bus(std::move(bus)), m_monitors(std::move(monitors)) {}

PortalScreenshot::~PortalScreenshot() = default;

MonitorCapture::Result PortalScreenshot::toFiles(const QString& base) {
  const std::lock_guard turn(m_turn);
  if (!m_refused.isEmpty()) return {{}, m_refused};
  const PortalBus::Response response =
      m_bus->request(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"), {QString()},
                     {{QStringLiteral("interactive"), false}}, answerWait);
  switch (response.answer) {
    case PortalBus::Answer::Granted:
      break;
    case PortalBus::Answer::Cancelled:
      m_refused =
          QStringLiteral("Screenshots are off: taking them was not allowed. Vantrel asks again when it starts next.");
      return {{}, m_refused};
    case PortalBus::Answer::Failed:
      m_refused = QStringLiteral(
          "Screenshots are off: the desktop could not take them. Vantrel tries again when it starts next.");
      return {{}, m_refused};
    case PortalBus::Answer::Unanswered:
    case PortalBus::Answer::Unreachable:
      return {{},
              QStringLiteral("No screenshot was taken: the desktop did not answer. Vantrel tries again at the next "
                             "screenshot.")};
  }
  const QVariant uri = response.results.value(QStringLiteral("uri"));
  const QImage desktop = uri.userType() == QMetaType::QString ? decode(takeOwnFile(uri.toString())) : QImage();
  if (desktop.isNull()) {
    return {{},
            QStringLiteral("No screenshot was taken: the desktop gave no readable image. Vantrel tries again at the "
                           "next screenshot.")};
  }
  Result result;
  for (const QImage& part : cutIntoMonitors(desktop, m_monitors)) {
    const QString path = captureFileName(base, int(result.files.size()));
    if (m_writer.write(part, path)) result.files.append(path);
  }
  return result;
}

}  // namespace vantrel
