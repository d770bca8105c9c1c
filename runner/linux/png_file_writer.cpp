#include "png_file_writer.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace vantrel {

bool PngFileWriter::write(const QImage& image, const QString& path) {
  if (image.isNull() || path.isEmpty() || path.contains(QChar(u'\0'))) return false;
  const QImage pixels = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  // RGB32 words are 0xffRRGGBB in the host's byte order.
  const auto order =
      QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PngEncoder::ByteOrder::BgrX : PngEncoder::ByteOrder::XRgb;
  const std::span<const unsigned char> encoded =
      m_encoder.encode({pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.constBits(), order});
  if (encoded.empty()) return false;

  // Created exclusively (O_EXCL) in the target's own folder, so the rename below stays on one file system and
  // never writes through a file or link that was already there.
  QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
  if (!file.open()) return false;
  if (file.write(reinterpret_cast<const char*>(encoded.data()), qint64(encoded.size())) != qint64(encoded.size()) ||
      !file.flush()) {
    return false;
  }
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
