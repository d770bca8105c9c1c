#include "png_file.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryFile>

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace vantrel {
namespace {

int libpngFilter(PngFile::Filter filter) {
  switch (filter) {
    case PngFile::Filter::Unfiltered:
      return PNG_FILTER_NONE;
    case PngFile::Filter::Sub:
      return PNG_FILTER_SUB;
    case PngFile::Filter::Up:
      return PNG_FILTER_UP;
    case PngFile::Filter::Adaptive:
      break;
  }
  return PNG_ALL_FILTERS;
}

void writeToDevice(png_structp png, png_bytep data, size_t length) {
  auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
  if (device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length)) {
    png_error(png, "write failed");  // returns through the setjmp in encode()
  }
}

void flushDevice(png_structp) {}

// libpng reports errors with longjmp: nothing in this frame or below it may need a destructor. `pixels` is RGB32.
bool encode(png_structp png, png_infop info, QIODevice* device, const QImage& pixels, PngFile::Settings settings) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, device, writeToDevice, flushDevice);
  png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, libpngFilter(settings.filter));
  png_set_compression_level(png, settings.level);
  // Fewer, larger writes to the file.
  png_set_compression_buffer_size(png, 64 * 1024);
  png_write_info(png, info);
  // RGB32 words are B, G, R, unused in memory on little-endian hosts and unused, R, G, B on big-endian ones; libpng
  // drops the unused byte and puts the rest in PNG's R, G, B order.
  if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  for (int y = 0; y < pixels.height(); ++y) png_write_row(png, pixels.constScanLine(y));
  png_write_end(png, info);
  return true;
}

bool encode(QIODevice* device, const QImage& pixels, PngFile::Settings settings) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  const bool encoded = info && encode(png, info, device, pixels, settings);
  png_destroy_write_struct(&png, &info);
  return encoded;
}

}  // namespace

bool PngFile::write(const QImage& image, const QString& path, Settings settings) {
  if (image.isNull() || path.isEmpty() || path.contains(QChar(u'\0'))) return false;
  const QImage pixels = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);

  // Created exclusively (O_EXCL) in the target's own folder, so the rename below stays on one file system and
  // never writes through a file or link that was already there.
  QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
  if (!file.open()) return false;
  if (!encode(&file, pixels, settings) || !file.flush()) return false;
  file.close();
  if (file.error() != QFileDevice::NoError) return false;

  // rename() replaces whatever is at `path`, a symbolic link included, instead of following it (QFile::rename
  // refuses an existing target, QSaveFile writes through links).
  if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
    return false;
  }
  file.setAutoRemove(false);
  return true;
}

}  // namespace vantrel
