#include "video_frame_image.h"

#include "monitor_grabber.h"

namespace vantrel {

QImage videoFrameImage(const VideoFrame& frame) {
  const qint64 width = frame.size.width();
  const qint64 height = frame.size.height();
  if (width <= 0 || height <= 0 || width * height > MonitorGrabber::maxPixels || !frame.data) return {};
  if (frame.stride < width * 4 || frame.bytes < frame.stride * (height - 1) + width * 4) return {};
  const QRect whole(QPoint(0, 0), frame.size);
  const QRect shown = frame.crop.isEmpty() ? whole : frame.crop & whole;
  if (shown.isEmpty()) return {};

  QImage image(shown.size(), QImage::Format_RGB32);
  if (image.isNull()) return {};
  // Byte positions of red, green and blue.
  const int red = frame.order == VideoFrame::Order::Bgrx ? 2 : 0;
  const int blue = 2 - red;
  for (int y = 0; y < shown.height(); ++y) {
    const unsigned char* in = frame.data + (shown.y() + y) * frame.stride + qint64(shown.x()) * 4;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < shown.width(); ++x, in += 4) out[x] = qRgb(in[red], in[1], in[blue]);
  }
  return image;
}

}  // namespace vantrel
