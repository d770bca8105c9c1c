#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace vantrel::test {

// The local Vantrel service for one test: the real `vantrel_devservice` program on a free loopback port with a fresh
// data directory, stopped (and its directory removed) when this object goes.
//
//   DevService service;
//   QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
//   // point the app's API client at service.origin(), then drive it
//   QVERIFY(service.failNext("/api/v1/users/me", 500, "Boom"));
//   ...
//   const QJsonArray sent = service.journal("/api/v1/me/tracking/start");
//
// The control helpers talk to the service synchronously and never run the Qt event loop, so they are safe to call
// between the steps of a test. Each returns false (or an empty value) when the service refuses or does not answer,
// and errorString() says why. Constructing one ignores SIGPIPE in the test process: the control client writes to
// sockets that a scripted drop may have closed.
class DevService {
 public:
  struct Options {
    bool autoApprove = false;       // a device sign-in approves itself at its first poll
    int tokenLifetimeSeconds = 0;   // lifetime of access tokens; 0 keeps the service's default (3600)
    int requestTimeoutSeconds = 0;  // time a request's header and body have to arrive; 0: the default (10)
    // 0: a free port. The whole program needs the port its build names (8787 in the dev build).
    quint16 port = 0;
    // Empty: a fresh directory, removed afterwards. A given one is left as it is, so a second service can start on
    // what the first one saved.
    QString dataDir{};
    // Empty: the service's error output goes to the test's own. Given: it goes to this file instead, so that a test
    // can show its end when the service has died.
    QString errorFile{};
  };

  // One scripted answer for the next request(s) to a path. With a status the service answers in place of the
  // endpoint: the JSON body, or the raw body, or (neither) the standard envelope for that status. A delay alone only
  // slows the real answer; drop closes the connection without answering.
  struct Answer {
    int status = 0;
    QJsonValue body = QJsonValue::Undefined;
    std::optional<QByteArray> rawBody;
    QByteArray contentType;  // of the raw body; text/plain when empty
    std::chrono::milliseconds delay{0};
    bool drop = false;
    QByteArray method;  // only requests with this method; empty: any
  };

  DevService();
  explicit DevService(Options options);
  ~DevService();
  DevService(const DevService&) = delete;
  DevService& operator=(const DevService&) = delete;

  // Started, and its process still runs (a crash shows here).
  bool isRunning() const;
  // Looks at the process now, where isRunning() knows only what the event loop last saw: true when it has ended (or
  // never started) or ends within `grace`, and errorString() then says how.
  bool hasEnded(std::chrono::milliseconds grace = std::chrono::milliseconds(0));
  QString errorString() const { return m_error; }
  // Scheme, host and port, e.g. "http://127.0.0.1:41234", without a trailing slash.
  QString origin() const { return m_origin; }
  // Where the state, uploads (screenshots/<time log id>/) and journal.jsonl land.
  QString dataDir() const { return m_dataDirPath; }

  // Back to the state of a fresh start: seed profile and projects, no sign-ins, no tokens, no time logs, no scripted
  // answers, an empty journal, the real clock. Files already written stay.
  bool reset();

  // Scripted faults, taken one per request to the path (matched exactly, without query), in the order added.
  // A Qt client sends a request again, once, when its connection closes before any answer: for the app to meet a
  // lost connection, drop two.
  bool script(const QString& path, const Answer& answer, int count = 1);
  bool failNext(const QString& path, int status, const QString& message, int count = 1);
  bool delayNext(const QString& path, std::chrono::milliseconds delay, int count = 1);
  bool dropNext(const QString& path, int count = 1);
  // Forgets the scripted answers not yet taken and cuts short delays in progress.
  bool clearScripts();

  // Tokens for the demo user. Every token issued so far (also by sign-in and refresh) can be made expired at once.
  QString issueRefreshToken();
  // lifetimeSeconds may be negative for a token that has already expired.
  QString issueAccessToken(std::optional<int> lifetimeSeconds = std::nullopt);
  bool expireAllTokens();

  // Sets profile members (null included) on the users/me document; the values are not checked, so wrong types can be
  // served on purpose.
  bool setProfileFields(const QJsonObject& fields);
  // Replaces the assigned projects (an array of objects).
  bool setProjects(const QJsonArray& projects);

  // Received requests, oldest first, optionally for one path. Each entry: method, path, query, headers (lower-case
  // names; Authorization masked as "Bearer ***", or "Bearer" when the scheme came without a token), tokenId (the id of
  // the token the request carried, or null), body ({kind: none|json|form|multipart|bytes, ...} with secrets masked),
  // status (or null) and dropped.
  QJsonArray journal(const QString& path = {});
  bool clearJournal();
  // The session's tracking calls received, in order, by their last path segment ("start", "pause", ... "submit");
  // the sampling's activities and screenshots left aside.
  QStringList sessionCalls();
  // Every activity window the activities endpoint received, in the order received.
  QList<QJsonObject> activityWindows();

  // Device sign-ins: [{userCode, deviceName, state, expiresAt}], and a decision taken as the approval page would.
  QJsonArray signIns();
  bool approveSignIn(const QString& userCode);
  bool denySignIn(const QString& userCode);

  // Time logs with their events, activity windows and screenshot records.
  QJsonArray timeLogs();

  // Moves the service's clock forward, so sign-in deadlines and token expiry arrive without waiting.
  bool advanceClock(std::chrono::seconds by);

  // Any control call: the envelope's "data", or none (see errorString()). POST bodies are sent as JSON.
  std::optional<QJsonValue> control(const QByteArray& method, const QString& path, const QJsonObject& body = {});

 private:
  void start(const Options& options);
  void stop();

  QTemporaryDir m_dataDir;
  QString m_dataDirPath;
  QProcess m_process;
  QString m_origin;
  QString m_error;
};

}  // namespace vantrel::test
