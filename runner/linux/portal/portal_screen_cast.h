#pragma once

#include "monitor_capture.h"
#include "png_file_writer.h"
#include "screen_cast_session.h"

#include <QString>

#include <memory>
#include <mutex>

namespace vantrel {

class PortalBus;
class ScreenCastStreams;

// Screenshots of every monitor the desktop portal shares, for Wayland desktops (GNOME, KDE Plasma, sway), where
// only the portal may read the screen. The user agrees once: the session asks the portal to remember the choice,
// and the token it gives back (restoreToken(), for the app to keep) starts a later session without the dialog.
//
// The session starts at the first capture, and again at the first after the portal closed it or its streams
// went away. Its streams run only while a capture waits for their frames, unless the desktop sends frames only
// when the screen changes (sway's portal): then they run between captures too, which costs the desktop a copy of
// the screen at each change. A user who says no (or a portal that
// answers it cannot) gets a refusal, and so does every later capture of this object, without asking again. The
// D-Bus signals arrive on a thread of the backend's own and the frames on PipeWire's: nothing here needs the UI
// thread, and nothing runs there.
class PortalScreenCast : public MonitorCapture {
 public:
  // Null with a reason when the session bus has no desktop portal sharing monitors. Blocking (a few seconds at
  // most): call it off the UI thread.
  static std::unique_ptr<PortalScreenCast> open(QString restoreToken, QString* whyNot);
  ~PortalScreenCast() override;
  PortalScreenCast(const PortalScreenCast&) = delete;
  PortalScreenCast& operator=(const PortalScreenCast&) = delete;

  // Blocks up to the dialog's answer at a session's start (45 s at most), and a few seconds for the frames.
  Result toFiles(const QString& base) override;
  // The latest token a session gave, else the one this was opened with. From any thread.
  QString restoreToken() const;

 private:
  PortalScreenCast(std::unique_ptr<PortalBus> bus, ScreenCastSession::Offer offer, QString restoreToken);
  // Empty once the streams run; otherwise the refusal.
  QString startSession();
  void endSession();

  std::mutex m_turn;
  std::unique_ptr<PortalBus> m_bus;
  ScreenCastSession::Offer m_offer;
  // Given when the user or the portal said no: the answer to every capture from then on.
  QString m_refused;
  std::unique_ptr<ScreenCastSession> m_session;
  std::unique_ptr<ScreenCastStreams> m_streams;
  // Set once a resumed stream sent nothing: the streams of every session run between captures from then on.
  bool m_keepStreams = false;
  PngFileWriter m_writer;

  mutable std::mutex m_tokenLock;
  QString m_restoreToken;
};

}  // namespace vantrel
