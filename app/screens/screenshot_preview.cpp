#include "screenshot_preview.h"

#include "screens/widgets/icons.h"
#include "screens/widgets/theme.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {
namespace {

constexpr QColor kGround{0x11, 0x11, 0x1A};
constexpr int kRadius = 10;
// Wide enough for the frame in the 360-px window; the height is the frame's.
constexpr int kTargetWidth = 320;

}  // namespace

ScreenshotPreview::ScreenshotPreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("screenshotPreview"));
  setAttribute(Qt::WA_TranslucentBackground);
  setMaximumHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ScreenshotPreview::setPath(const std::optional<QString>& path) {
  if (path == m_path) return;
  m_path = path;
  load();
  update();
}

void ScreenshotPreview::load() {
  m_picture = QPixmap();
  if (!m_path || m_path->isEmpty()) return;
  QImageReader reader(*m_path);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  if (full.isValid()) {
    // Fitted into the frame at the screen's pixel density; a picture smaller than that stays as it is.
    const qreal ratio = devicePixelRatioF();
    const QSize box(qRound(qMax(width(), kTargetWidth) * ratio), qRound(kHeight * ratio));
    if (full.width() > box.width() || full.height() > box.height()) {
      reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    }
  }
  const QImage image = reader.read();
  if (image.isNull()) return;
  m_picture = QPixmap::fromImage(image);
  m_picture.setDevicePixelRatio(devicePixelRatioF());
}

void ScreenshotPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  painter.fillPath(frame, kGround);
  painter.setClipPath(frame);
  if (m_picture.isNull()) {
    painter.setPen(Theme::kDimText);
    painter.setFont(Icons::font(36));
    painter.drawText(rect(), Qt::AlignCenter, Icons::glyph(Icon::Image));
    return;
  }
  const QSizeF shown = (QSizeF(m_picture.size()) / m_picture.devicePixelRatio()).scaled(size(), Qt::KeepAspectRatio);
  QRectF target(QPointF(0, 0), shown);
  target.moveCenter(QRectF(rect()).center());
  painter.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
}

}  // namespace vantrel
