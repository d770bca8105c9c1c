#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace vantrel {

class PortalBus;
class PortalSignal;

// One ScreenCast session of the desktop portal over monitors: the user's answer to the portal's dialog, the
// streams it gave and the PipeWire remote they are read through. Closed on the portal when destroyed.
class ScreenCastSession {
 public:
  // What the portal offers beside monitors, from its properties.
  struct Offer {
    bool hidesCursor = false;
    // Restore tokens, which let a later session start without the dialog.
    bool persists = false;
  };
  enum class Outcome {
    Started,
    // The user said no.
    Declined,
    // The portal answered that it could not.
    Failed,
    // The dialog was not answered in time.
    Unanswered,
    // The portal did not answer a call, or answered outside the protocol.
    Broken,
  };

  // Far above any real desktop; a portal listing more is not describing monitors.
  static constexpr int maxStreams = 32;

  ScreenCastSession(PortalBus& bus, Offer offer);
  ~ScreenCastSession();
  ScreenCastSession(const ScreenCastSession&) = delete;
  ScreenCastSession& operator=(const ScreenCastSession&) = delete;

  // Asks for every monitor, the dialog skipped when `restoreToken` is one the portal gave before and still keeps.
  // Waits up to `answerWait` for the user's answer. Call once.
  Outcome start(const QString& restoreToken, std::chrono::milliseconds answerWait);
  // The PipeWire nodes of the streams, at most maxStreams; at least one once started.
  QList<quint32> nodes() const { return m_nodes; }
  // The token to give the next session for this one's choice, when the portal gave one.
  QString restoreToken() const { return m_restoreToken; }
  // A connected socket to the PipeWire remote that holds the streams, or -1; the caller owns it.
  int openPipeWireRemote();
  // True once the portal has ended the session (the user stopped sharing, a monitor went away).
  bool isClosed() const;

 private:
  Outcome readStart(const QVariantMap& results);

  PortalBus& m_bus;
  Offer m_offer;
  QString m_path;
  std::unique_ptr<PortalSignal> m_closed;
  bool m_created = false;
  QList<quint32> m_nodes;
  QString m_restoreToken;
};

}  // namespace vantrel
