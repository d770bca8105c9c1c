#pragma once

#include <QSet>
#include <QString>

namespace vantrel {

class AppPaths;

// The screenshot folder (Documents/screenshots), and the one rule by which the app uploads or deletes a file from
// it: the folder is the user's too, and a path may come from the preferences file, which is outside input. A file
// is one of ours only when it is a regular file (not a link, not a folder), directly in the folder, with the name
// the app gives its screenshots.
class ScreenshotFolder {
 public:
  explicit ScreenshotFolder(const AppPaths& paths) : m_paths(paths) {}

  // The folder, created with its parents when missing; throws when the platform names no Documents folder or the
  // folder cannot be made.
  QString path() const;
  // Whether the file is one of ours (see above), as it is on disk now.
  bool holds(const QString& file) const;
  // Whether the folder can be had and read now. When it cannot (the platform names no Documents folder, a drive not
  // mounted, no right to read it), a file that does not show may still be there.
  bool isReadable() const;
  // Deletes the file when it is one of ours; anything else stays. False when nothing was deleted.
  bool remove(const QString& file) const;
  // Deletes our files in the folder except those whose names are in `keep`. A folder that is itself a link leads out
  // of the Documents folder: nothing there is deleted. Runs on the calling thread; never fails.
  void purge(const QSet<QString>& keep) const;

  // Whether a file name is one this app gives its screenshots ("screenshot_1700000000000_mon0.png").
  static bool isScreenshotName(const QString& fileName);
  // The names this app gives its screenshots that a text holds anywhere (a stored path, a record no reader can
  // decode): the files of work not yet sent are found by their names whatever form their record has.
  static QSet<QString> namesIn(const QString& text);

 private:
  const AppPaths& m_paths;
};

}  // namespace vantrel
