#include "png_file.h"

#include <QFile>
#include <QImageWriter>
#include <QTemporaryFile>

#include <cstdio>

namespace vantrel {

const int PngFile::defaultCompression = 1;

bool PngFile::write(const QImage& image, const QString& path, int compression) {
  if (image.isNull() || path.isEmpty() || path.contains(QChar(u'\0'))) return false;

  // Created exclusively (O_EXCL) in the target's own folder, so the rename below stays on one file system and
  // never writes through a file or link that was already there.
  QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
  if (!file.open()) return false;
  QImageWriter writer(&file, "png");
  writer.setCompression(compression);
  if (!writer.write(image) || !file.flush()) return false;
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
