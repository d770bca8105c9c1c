#include "screenshot_folder.h"

#include "shell/app_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace vantrel {
namespace {

// Paths as the file system means them: kept paths were written with forward slashes.
QString comparable(const QString& path) {
  return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

// A file being written carries another name until it is complete.
bool isOurs(const QFileInfo& file, const QString& folder) {
  return !file.isSymLink() && file.isFile() && ScreenshotFolder::isScreenshotName(file.fileName()) &&
         comparable(file.absolutePath()) == comparable(folder);
}

}  // namespace

QString ScreenshotFolder::path() const {
  const std::optional<QString> documents = m_paths.documentsDirectory();
  if (!documents) throw std::runtime_error("the platform names no Documents folder");
  const QString folder = *documents + QStringLiteral("/screenshots");
  if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the folder " + folder.toStdString());
  return folder;
}

bool ScreenshotFolder::holds(const QString& file) const {
  try {
    return isOurs(QFileInfo(QDir::fromNativeSeparators(file)), path());
  } catch (const std::exception&) {
    return false;
  }
}

bool ScreenshotFolder::isReadable() const {
  try {
    const QFileInfo folder(path());
    return folder.isDir() && folder.isReadable() && folder.isExecutable();
  } catch (const std::exception&) {
    return false;
  }
}

bool ScreenshotFolder::remove(const QString& file) const {
  return holds(file) && QFile::remove(file);
}

void ScreenshotFolder::purge(const QSet<QString>& keep) const {
  QString folder;
  try {
    folder = path();
  } catch (const std::exception&) {
    return;
  }
  if (QFileInfo(folder).isSymLink()) return;
  // Only the folder's own entries: nested folders and whatever links point at stay untouched.
  QDirIterator entries(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  while (entries.hasNext()) {
    entries.next();
    const QFileInfo file = entries.fileInfo();
    if (isOurs(file, folder) && !keep.contains(file.fileName())) QFile::remove(file.filePath());
  }
}

QSet<QString> ScreenshotFolder::namesIn(const QString& text) {
  // Bounded by the name's own parts: a digit run of any length is still one name, and the text is read once.
  static const QRegularExpression pattern(QStringLiteral("screenshot_[0-9]+_mon[0-9]+\\.png"));
  QSet<QString> names;
  for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) names.insert(match.captured(0));
  return names;
}

bool ScreenshotFolder::isScreenshotName(const QString& fileName) {
  static const QRegularExpression pattern(QStringLiteral("^screenshot_[0-9]+_mon[0-9]+\\.png$"));
  return pattern.match(fileName).hasMatch();
}

}  // namespace vantrel
