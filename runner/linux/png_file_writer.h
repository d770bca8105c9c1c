#pragma once

#include "png_encoder.h"

#include <QImage>
#include <QString>

namespace vantrel {

// Writes images as PNG files (8-bit RGB, any decoder reads them) that appear whole or not at all: the bytes go to a
// new temporary file beside the target, which is then renamed over it, so a reader or a clean-up never sees half a
// file. Keeps its encoder, and so its buffers, from one file to the next; use from one thread at a time.
class PngFileWriter {
 public:
  explicit PngFileWriter(int level = PngEncoder::screenshotLevel) : m_encoder(level) {}

  // False, leaving nothing behind, when the folder is missing or not writable, the disk is full, the image is
  // null or the path holds a NUL character (at which the system would silently cut the name).
  bool write(const QImage& image, const QString& path);

 private:
  PngEncoder m_encoder;
};

}  // namespace vantrel
