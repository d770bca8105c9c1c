#pragma once

#include "channels/method_channel.h"
#include "screenshot_folder.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vantrel {

class AppPaths;
class Clock;
class StorageService;
class Timers;

// The screenshot folder (Documents/screenshots) and what happens in it: one capture of every monitor through the
// native side, and the clean-up of the files earlier sessions left.
//
// Where the desktop lets the screen be captured only with the user's leave (the Wayland portal), the leave it gave
// is kept in the preferences, so that the user is asked once, not at every start.
class ScreenshotService : public QObject {
  Q_OBJECT

 public:
  // The preferences key of the desktop's leave to capture the screen, as its portal gave it.
  static inline const QString kGrantKey = QStringLiteral("screen_capture_grant");

  ScreenshotService(channels::Messenger& messenger, const AppPaths& paths, StorageService& storage, const Clock& clock,
                    Timers& timers, QObject* parent = nullptr);

  const ScreenshotFolder& folder() const { return m_folder; }

  // One PNG per monitor; the files that exist, in monitor order. Empty when the capture fails. Throws only when
  // the folder cannot be had.
  QCoro::Task<QStringList> capture();

  // Deletes our screenshots in the folder except those named in `keep`, which are still to be uploaded, off the UI
  // thread (ScreenshotFolder::purge). Never fails.
  QCoro::Task<> purge(QSet<QString> keep);

 signals:
  // The desktop session cannot take screenshots at all (no display, no rights): the user must be told.
  void unavailable(QString notice);
  // A capture wrote files again.
  void captured();

 private:
  QStringList existingCapturedFiles(const channels::ChannelValue& answer) const;
  // Keeps the leave the native side holds now, when it is another than the kept one.
  QCoro::Task<> keepGrant();

  channels::MethodChannel m_channel;
  ScreenshotFolder m_folder;
  StorageService& m_storage;
  const Clock& m_clock;
  Timers& m_timers;
};

}  // namespace vantrel
