#pragma once

#include <QImage>
#include <QString>

namespace vantrel {

// Writes an image as a PNG file (8-bit RGB, any decoder reads it) that appears whole or not at all: the bytes go to
// a new temporary file beside the target, which is then renamed over it, so a reader or a clean-up never sees half
// a file.
class PngFile {
 public:
  // The per-row filter that prepares pixels for compression (no "None": Xlib defines it as a macro). Adaptive tries
  // every filter on every row: what QImageWriter does, and most of its time.
  enum class Filter { Unfiltered, Sub, Up, Adaptive };
  struct Settings {
    Filter filter;
    int level;  // zlib's, 0-9
  };
  // Measured on a 1920x1080 desktop (bench/capture): about half the time of QImageWriter at the same zlib level and
  // a quarter of its default (level 6, adaptive), with smaller files than either: screens repeat from one row to
  // the next, which "up" turns into runs of zeros.
  static constexpr Settings screenshot{Filter::Up, 1};

  // False, leaving nothing behind, when the folder is missing or not writable, the disk is full, the image is
  // null or the path holds a NUL character (at which the system would silently cut the name).
  static bool write(const QImage& image, const QString& path, Settings settings = screenshot);
};

}  // namespace vantrel
