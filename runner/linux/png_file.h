#pragma once

#include <QImage>
#include <QString>

namespace vantrel {

// Writes an image as a PNG file that appears whole or not at all: the bytes go to a new temporary file beside the
// target, which is then renamed over it, so a reader or a clean-up never sees half a file.
class PngFile {
 public:
  // zlib's level (0-9). Measured on screenshots (bench/capture); see png_file.cpp for the figures.
  static const int defaultCompression;

  // False, leaving nothing behind, when the folder is missing or not writable, the disk is full, the image is
  // null or the path holds a NUL character (which the system would silently cut the name at).
  static bool write(const QImage& image, const QString& path, int compression = defaultCompression);
};

}  // namespace vantrel
