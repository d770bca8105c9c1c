#pragma once

#include "channels/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vantrel {

class AppPaths;
class Clock;
class Timers;

// The screenshot folder (Documents/screenshots) and what happens in it: one capture of every monitor through the
// native side, and the clean-up of the files earlier sessions left.
class ScreenshotService : public QObject {
  Q_OBJECT

 public:
  ScreenshotService(channels::Messenger& messenger, const AppPaths& paths, const Clock& clock, Timers& timers,
                    QObject* parent = nullptr);

  // The folder, created with its parents when missing; throws when the platform names no Documents folder or the
  // folder cannot be made.
  QString folder() const;

  // One PNG per monitor; the files that exist, in monitor order. Empty when the capture fails. Throws only when
  // the folder cannot be had.
  QCoro::Task<QStringList> capture();

  // Deletes the screenshots in the folder except those in `keep`, which are still to be uploaded. Only files this
  // app names as its screenshots go: the folder is the user's too, and what else lies there is not ours to delete.
  // Never follows a link, never leaves the folder; a file it cannot delete stays. Never fails.
  QCoro::Task<> purge(QSet<QString> keep);

  // Whether a file name is one this app gives its screenshots ("screenshot_1700000000000_mon0.png").
  static bool isScreenshotName(const QString& fileName);

 signals:
  // The desktop session cannot take screenshots at all (no display, no rights): the user must be told.
  void unavailable();

 private:
  QStringList existingCapturedFiles(const channels::ChannelValue& answer, const QString& folder) const;

  channels::MethodChannel m_channel;
  const AppPaths& m_paths;
  const Clock& m_clock;
  Timers& m_timers;
};

}  // namespace vantrel
