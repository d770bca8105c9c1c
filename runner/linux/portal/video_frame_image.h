#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace vantrel {

// One frame of raw video as its producer hands it over: 4 bytes a pixel, in bytes the producer owns.
struct VideoFrame {
  // The order of a pixel's bytes in memory; the fourth byte (padding or alpha) is not read, as a screen is opaque.
  enum class Order { Bgrx, Rgbx };

  Order order = Order::Bgrx;
  QSize size;
  // Bytes from one row's start to the next.
  qint64 stride = 0;
  // The first row's first byte, and how many bytes from there on are readable.
  const unsigned char* data = nullptr;
  qint64 bytes = 0;
  // The part of the frame that shows, in its pixels; the whole frame when empty. What lies outside it is cut.
  QRect crop;
};

// The frame's shown part as RGB32. Null when the frame or that part is empty, larger than MonitorGrabber::maxPixels,
// or its rows do not fit in its bytes: nothing past them is ever read.
QImage videoFrameImage(const VideoFrame& frame);

}  // namespace vantrel
