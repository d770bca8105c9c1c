// Thirty minutes of a working day, on virtual time, against the local service while it misbehaves: tokens that
// expire under requests in flight (once revoked outright, so that the user signs in again), answers that never come,
// 5xx answers and dropped connections on every tracking endpoint, and stretches without a network. At the end the
// service must hold every activity window and every screenshot the tracker produced, each exactly once and in the time
// log of its session, every session in the state the user's actions call for, and nothing may be left waiting on this
// computer.
//
// The script is fixed and reads top to bottom (see thirtyMinutesOfFaultsLoseAndDuplicateNothing); each stretch says
// what it does to the tracker. Only the moments at which time moves are ours: every request goes over real loopback
// HTTP, and the test waits for the service to have seen each one before it moves virtual time on.
#include "app_fixture.h"
#include "await_task.h"
#include "fake_native_side.h"
#include "log_capture.h"
#include "service_paths.h"
#include "shared_dev_service.h"
#include "shell/storage_service.h"
#include "tracking/offline_session_store.h"
#include "tracking/sampling_outbox.h"
#include "tracking/sync_manager.h"
#include "tracking/tracker_provider.h"
#include "tracking/tracking_api.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

// The profile asks for ten screenshots in ten minutes: a sample every minute, thirty in the half hour.
constexpr auto kInterval = 60s;
constexpr int kMonitors = 2;
// Longer than anything the test waits for; clearScripts() lets a held request go long before.
constexpr auto kHeld = 120s;
// Real time a step may take to show on the service (a loaded machine, AddressSanitizer).
constexpr int kStepDeadlineMs = 30000;

// An answer that comes only after the app has given up on it, and then takes nothing: the request is not one the
// service can be asked again without harm (a pause), so held and taken late it would act twice.
DevService::Answer heldThenFailed() {
  DevService::Answer answer;
  answer.status = 503;
  answer.delay = kHeld;
  return answer;
}

qint64 msOf(const QJsonValue& text) {
  return QDateTime::fromString(text.toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// A window as the test expects it and as the service stored it: its bounds and the keystrokes counted in it (each
// stretch between two samples gets its own number of keystrokes, so two windows never look alike).
struct Window {
  qint64 startMs = 0;
  qint64 endMs = 0;
  qint64 strokes = 0;
  bool operator==(const Window&) const = default;
  bool operator<(const Window& other) const {
    return std::tie(startMs, endMs, strokes) < std::tie(other.startMs, other.endMs, other.strokes);
  }
};

// What one list holds that the other does not, counting repeats: "missing" lost, "extra" duplicated or stray.
QString difference(const QList<Window>& stored, const QList<Window>& produced) {
  const auto minus = [](QList<Window> from, const QList<Window>& what) {
    for (const Window& window : what) {
      if (const qsizetype at = from.indexOf(window); at >= 0) from.removeAt(at);
    }
    return from;
  };
  QStringList parts;
  const auto name = [&parts](const char* label, const QList<Window>& windows) {
    for (const Window& window : windows) {
      parts << QStringLiteral("%1 [%2 .. %3, %4 keys]")
                   .arg(QLatin1String(label),
                        QDateTime::fromMSecsSinceEpoch(window.startMs, Qt::UTC).toString(Qt::ISODateWithMs),
                        QDateTime::fromMSecsSinceEpoch(window.endMs, Qt::UTC).toString(Qt::ISODateWithMs))
                   .arg(window.strokes);
    }
  };
  name("missing", minus(produced, stored));
  name("extra", minus(stored, produced));
  return parts.join(QStringLiteral("; "));
}

}  // namespace

class TestTrackingSoak : public DevServiceSuite {
  Q_OBJECT

  // What the tracker produced for one session, as the test saw it happen.
  struct Produced {
    QList<Window> windows;
    QStringList files;
  };

  std::unique_ptr<AppFixture> m_app;
  std::unique_ptr<FakeNativeSide> m_native;
  std::unique_ptr<OfflineSessionStore> m_store;
  std::unique_ptr<LogCapture> m_logs;

  // Keyed by the server time log's id for an online session, by "offline:" + local id for one kept offline.
  QMap<QString, Produced> m_produced;
  QString m_session;
  bool m_running = false;
  std::chrono::milliseconds m_stretchStart{0};
  qint64 m_windowOpenedMs = 0;
  qint64 m_pendingStrokes = 0;
  qint64 m_nextStrokes = 1;
  int m_capturesSeen = 0;
  std::chrono::milliseconds m_dayBegan{0};
  QElapsedTimer m_realTime;

  TrackerProvider& tracker() { return m_app->context.tracker; }
  AssignedProjects& projects() { return m_app->context.projects; }
  SessionSampler& sampler() { return m_app->context.sampler; }
  UnendedSession& unended() { return m_app->context.unended; }
  OfflineRecorder& recorder() { return m_app->context.recorder; }
  SyncManager& sync() { return m_app->context.sync; }
  VirtualTime& time() { return m_app->time; }

  void initTest() override {
    QVERIFY(service().setProfileFields({{"screenshotsPerTenMinutes", 10}}));
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.origin = service().origin(), .store = true});
    m_native = std::make_unique<FakeNativeSide>(m_app->messenger);
    m_native->monitors = kMonitors;
    m_store = std::make_unique<OfflineSessionStore>(m_app->storage, m_app->time);
    m_logs = std::make_unique<LogCapture>();
    signIn();
    awaitTask(projects().fetch(), "fetching the projects");
    QVERIFY(!projects().isEmpty());
    projects().select(projects().projects().first());
  }
  void cleanupTest() override {
    m_logs.reset();
    m_store.reset();
    m_native.reset();
    m_app.reset();
  }

  // --- Pacing: nothing moves virtual time while the service still takes or answers a request.

  // Waits until nothing moves: no request of the app waits for its answer, or, while the service holds some on
  // purpose, its journal stands still (no new request, none finishing). Only then may virtual time move on: a jump
  // past a request still on its way would time it out.
  void settle() {
    QElapsedTimer spent;
    spent.start();
    int quiet = 0;
    while (quiet < 3) {
      QVERIFY2(spent.elapsed() < kStepDeadlineMs, "the app's requests never settled");
      QTest::qWait(10);
      const bool inFlight = requestsInFlight() > 0;
      quiet = inFlight ? 0 : quiet + 1;
      if (inFlight && spent.elapsed() > 200) {
        journalStandsStill();
        return;
      }
    }
  }

  // The requests on their way: the next sample's timer, when it falls due in their time-outs' range, is none.
  int requestsInFlight() {
    int requests = time().requestsInFlight();
    if (m_running) {
      const auto toSample = kInterval - (time().steadyNow() - m_stretchStart) % kInterval;
      if (toSample > 2s && toSample <= 10s) --requests;
    }
    return requests;
  }

  void journalStandsStill() {
    QElapsedTimer spent;
    spent.start();
    qsizetype lastSize = -1;
    qsizetype lastFinished = -1;
    int still = 0;
    while (still < 4) {
      QVERIFY2(spent.elapsed() < kStepDeadlineMs, "the service's journal never stood still");
      QTest::qWait(25);
      if (requestsInFlight() == 0) return;
      const QJsonArray journal = service().journal();
      const qsizetype finished = std::count_if(journal.begin(), journal.end(), [](const QJsonValue& entry) {
        return !entry.toObject()["status"].isNull() || entry.toObject()["dropped"].toBool();
      });
      still = journal.size() == lastSize && finished == lastFinished ? still + 1 : 0;
      lastSize = journal.size();
      lastFinished = finished;
    }
  }

  // Requests to the path that the service has begun and not yet answered.
  int heldAt(const QString& path) {
    const QJsonArray journal = service().journal(path);
    return int(std::count_if(journal.begin(), journal.end(), [](const QJsonValue& entry) {
      return entry.toObject()["status"].isNull() && !entry.toObject()["dropped"].toBool();
    }));
  }

  // Moves virtual time on by `by`, stopping at every sample of a running session to note what it produced.
  void run(std::chrono::milliseconds by) {
    const auto until = time().steadyNow() + by;
    while (time().steadyNow() < until) {
      auto step = std::min<std::chrono::milliseconds>(until - time().steadyNow(), 5s);
      if (m_running) {
        const auto sinceStart = time().steadyNow() - m_stretchStart;
        const auto toSample = kInterval - sinceStart % kInterval;
        step = std::min<std::chrono::milliseconds>(step, toSample);
      }
      time().advance(step);
      if (m_running && (time().steadyNow() - m_stretchStart) % kInterval == 0ms) {
        sampled();
        if (QTest::currentTestFailed()) return;
      }
      settle();
      if (QTest::currentTestFailed()) return;
    }
  }

  // A sample was due now: the window since the last one closes, and a capture follows.
  void sampled() {
    m_produced[m_session].windows << Window{m_windowOpenedMs, time().now().toMSecsSinceEpoch(), m_pendingStrokes};
    m_windowOpenedMs = time().now().toMSecsSinceEpoch();
    m_pendingStrokes = 0;
  }

  // Waits for the capture of the latest sample (which comes once its window has gone or been kept), notes its
  // files, then types a little for the next window.
  void captured() {
    runUntil([&] { return m_native->captureCount() > m_capturesSeen; }, "the sample's capture never came");
    if (QTest::currentTestFailed()) return;
    QCOMPARE(m_native->captureCount(), m_capturesSeen + 1);
    m_capturesSeen = m_native->captureCount();
    const QString base = QFileInfo(m_native->captureBases().last()).fileName().chopped(4);
    for (int monitor = 0; monitor < kMonitors; ++monitor) {
      m_produced[m_session].files << base + QStringLiteral("_mon%1.png").arg(monitor);
    }
    m_native->sendCounts({.keyboardStrokes = m_nextStrokes});
    m_pendingStrokes += m_nextStrokes++;
  }

  // Moves to the next sample of the running session and through it, as far as its capture.
  void nextSample() {
    const auto sinceStart = time().steadyNow() - m_stretchStart;
    run(kInterval - sinceStart % kInterval);
    if (QTest::currentTestFailed()) return;
    captured();
    settle();
  }

  // A running stretch began now (start or resume): its first sample is taken at once.
  void stretchBegan() {
    m_running = true;
    m_stretchStart = time().steadyNow();
    m_windowOpenedMs = time().now().toMSecsSinceEpoch();
    m_pendingStrokes = 0;
    sampled();
    captured();
    settle();
  }

  // A running stretch ended (pause or end): what was typed since the last sample is never reported.
  void stretchEnded() {
    m_running = false;
    m_pendingStrokes = 0;
  }

  // Moves time in small steps until `done` holds: retries wait 600 ms, time-outs 10 s, on virtual time.
  void runUntil(const std::function<bool()>& done, const char* what, int maxSeconds = 45) {
    for (int second = 0;; ++second) {
      settle();
      if (QTest::currentTestFailed() || done()) return;
      QVERIFY2(second < maxSeconds, what);
      // The samples of a running session are noted by run(): a wait must end before the next one.
      QVERIFY2(!m_running || kInterval - (time().steadyNow() - m_stretchStart) % kInterval > 1s,
               "a wait ran into the next sample");
      time().advance(1s);
    }
  }

  // Requests to the path that the service answered with success.
  int answered(const QString& path) {
    const QJsonArray journal = service().journal(path);
    return int(std::count_if(journal.begin(), journal.end(), [](const QJsonValue& entry) {
      const int status = entry.toObject()["status"].toInt();
      return status >= 200 && status <= 299;
    }));
  }

  // Log records so far that start with the text: waits compare with a count taken before the step.
  int logged(const QString& prefix) const { return m_logs->count(prefix); }

  void goOffline() { m_app->reachability.change({ConnectionKind::none}); }
  void goOnline() { m_app->reachability.change({ConnectionKind::wifi}); }

  // --- The user's actions

  // As the device sign-in ends; the service issues no refresh token then, so the test hands one over as a later
  // refresh would have stored it.
  void signIn() {
    awaitTask(m_app->tokens.saveSignIn(service().issueAccessToken()), "a sign-in");
    awaitTask(m_app->tokens.saveRefreshToken(service().issueRefreshToken()), "storing the refresh token");
  }

  void startOnline() {
    awaitTask(tracker().start(), "an online start");
    startedOnline();
  }

  void startedOnline() {
    QCOMPARE(tracker().status(), TimerStatus::active);
    QVERIFY(tracker().timeLogId().has_value());
    QCOMPARE(sampler().interval(), kInterval);
    m_session = *tracker().timeLogId();
    stretchBegan();
  }

  void startOffline() {
    goOffline();
    awaitTask(tracker().start(), "an offline start");
    QCOMPARE(tracker().status(), TimerStatus::active);
    QVERIFY(recorder().record().has_value());
    m_session = u"offline:" % recorder().record()->localId;
    stretchBegan();
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->loadAll().isEmpty() && !m_store->loadAll().last().screenshots.isEmpty(),
                             kStepDeadlineMs);
  }

  // Offline ticks keep their work on this computer; waits until the record holds this many samples.
  void waitUntilKept(int windows) {
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->loadAll().isEmpty() && m_store->loadAll().last().activities.size() == windows &&
                                 m_store->loadAll().last().screenshots.size() == windows * kMonitors,
                             kStepDeadlineMs);
  }

  void pause() {
    stretchEnded();
    startDetached(tracker().pause(), "soak");
    QCOMPARE(tracker().status(), TimerStatus::paused);
  }
  void resume() {
    startDetached(tracker().resume(), "soak");
    QCOMPARE(tracker().status(), TimerStatus::active);
    stretchBegan();
  }
  void end() {
    stretchEnded();
    startDetached(tracker().end(), "soak");
    QTRY_COMPARE_WITH_TIMEOUT(tracker().status(), TimerStatus::completed, kStepDeadlineMs);
  }
  void submit() {
    startDetached(tracker().submitTimesheet(), "soak");
    QCOMPARE(tracker().status(), TimerStatus::idle);
  }

  // Every token the service issued so far expires at once, the refresh token too; the app then gets a new refresh
  // token, as after a sign-in, and its next request that meets a 401 refreshes.
  void expireTokens() {
    QVERIFY(service().expireAllTokens());
    awaitTask(m_app->tokens.saveRefreshToken(service().issueRefreshToken()), "storing a refresh token");
  }

  // --- The checks

  QString pendingSamples() { return m_app->storage.getString(SamplingOutbox::kKey).value_or(QString()); }
  // Whether the outbox holds nothing once its round is over: between two requests it writes what went, with no request
  // on its way, so the pacing may see the app still while the round has more to send. It ends by itself, in real time.
  bool nothingWaits() {
    const SamplingOutbox& outbox = m_app->context.outbox;
    return QTest::qWaitFor([&outbox] { return !outbox.isSending(); }, kStepDeadlineMs) && pendingSamples().isEmpty();
  }

  static QList<Window> windowsOf(const QJsonObject& timeLog) {
    QList<Window> windows;
    for (const QJsonValue& value : timeLog["activities"].toArray()) {
      const QJsonObject window = value.toObject();
      windows << Window{msOf(window["windowStart"]), msOf(window["windowEnd"]), window["keyboardStrokes"].toInteger()};
    }
    std::sort(windows.begin(), windows.end());
    return windows;
  }

  static QStringList filesOf(const QJsonObject& timeLog) {
    QStringList files;
    for (const QJsonValue& shot : timeLog["screenshots"].toArray()) files << shot.toObject()["fileName"].toString();
    files.sort();
    return files;
  }

  // The time log holding the session's work: its own for an online session, the one whose windows begin where the
  // kept session's did for one replayed from this computer.
  static std::optional<QJsonObject> timeLogOf(const QString& session, const Produced& produced,
                                              const QJsonArray& timeLogs) {
    for (const QJsonValue& value : timeLogs) {
      const QJsonObject timeLog = value.toObject();
      if (!session.startsWith(u"offline:")) {
        if (timeLog["id"].toString() == session) return timeLog;
        continue;
      }
      const QList<Window> stored = windowsOf(timeLog);
      if (!stored.isEmpty() && !produced.windows.isEmpty() &&
          stored.first().startMs == produced.windows.first().startMs)
        return timeLog;
    }
    return std::nullopt;
  }

  void everySampleArrivedExactlyOnce() {
    const QJsonArray timeLogs = service().timeLogs();
    int storedWindows = 0;
    int storedFiles = 0;
    for (const QJsonValue& value : timeLogs) {
      storedWindows += value.toObject()["activities"].toArray().size();
      storedFiles += value.toObject()["screenshots"].toArray().size();
    }
    int producedWindows = 0;
    int producedFiles = 0;
    for (auto it = m_produced.cbegin(); it != m_produced.cend(); ++it) {
      const std::optional<QJsonObject> timeLog = timeLogOf(it.key(), *it, timeLogs);
      QVERIFY2(timeLog, qPrintable(u"no time log holds the work of session " % it.key()));
      QList<Window> expected = it->windows;
      std::sort(expected.begin(), expected.end());
      const QList<Window> stored = windowsOf(*timeLog);
      QVERIFY2(stored == expected, qPrintable(u"session " % it.key() % u": " % difference(stored, expected)));
      QStringList files = it->files;
      files.sort();
      QCOMPARE(filesOf(*timeLog), files);
      producedWindows += int(expected.size());
      producedFiles += int(files.size());
    }
    // Nothing stored that no session produced (a window sent twice under two keys, say).
    QCOMPARE(storedWindows, producedWindows);
    QCOMPARE(storedFiles, producedFiles);
  }

  // Names the stretch that begins, with the virtual time of day, so that a failure shows where it happened.
  void stretch(const char* what) {
    const qint64 seconds = (time().steadyNow() - m_dayBegan) / 1s;
    qInfo("[%02lld:%02lld, %lld ms real] %s", seconds / 60, seconds % 60, qint64(m_realTime.elapsed()), what);
  }

 private slots:
  void thirtyMinutesOfFaultsLoseAndDuplicateNothing() {
    m_realTime.start();
    m_dayBegan = time().steadyNow();

    stretch("the first start meets a 503 and fails visibly; the user starts again");
    QVERIFY(service().failNext(kStart, 503, QStringLiteral("Service Unavailable")));
    awaitTask(tracker().start(), "a start the service fails");
    QCOMPARE(tracker().status(), TimerStatus::idle);
    QCOMPARE(tracker().state(), ViewState::Error);
    startOnline();
    const QString first = m_session;
    nextSample();
    if (QTest::currentTestFailed()) return;

    stretch("a 401 storm: every token expires (a new refresh token arrives, as at a sign-in); the window refreshes");
    expireTokens();
    nextSample();
    QCOMPARE(answered(kRefresh), 1);

    stretch("windows fail with a 503 for a while: the window, and the screenshots behind it, are kept");
    DevService::Answer down;
    down.status = 503;
    QVERIFY(service().script(kActivities, down, 100));
    nextSample();
    QVERIFY(!pendingSamples().isEmpty());
    QVERIFY(service().clearScripts());

    stretch("both uploads meet a 401 after the kept window: samples go one at a time, so one refresh serves both");
    const int queued = logged(QStringLiteral("Queueing request to: "));
    QVERIFY(service().failNext(kScreenshots, 401, QStringLiteral("Unauthorized"), 2));
    nextSample();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(answered(kRefresh), 2);
    QCOMPARE(logged(QStringLiteral("Queueing request to: ")), queued);
    QVERIFY(nothingWaits());

    stretch("tokens expire and the refresh fails for a while: the sample meets its 401s and is kept");
    expireTokens();
    QVERIFY(service().script(kRefresh, down, 100));
    nextSample();
    QVERIFY(!pendingSamples().isEmpty());
    QVERIFY(service().clearScripts());
    nextSample();
    if (QTest::currentTestFailed()) return;
    QVERIFY(nothingWaits());

    stretch("answers that never come: the window, then an upload, and their retries are held past the time-out");
    // The service takes them in the end, as a slow service would; the app sends them again under the same keys.
    const int windowsFailed = logged(QStringLiteral("submit activities failed: "));
    QVERIFY(service().delayNext(kActivities, kHeld, 2));
    QVERIFY(service().delayNext(kScreenshots, kHeld, 2));
    run(kInterval - (time().steadyNow() - m_stretchStart) % kInterval);
    captured();
    runUntil([&] { return logged(QStringLiteral("submit activities failed: ")) == windowsFailed + 1; },
             "the held window never timed out");
    QCOMPARE(heldAt(kActivities), 2);
    QVERIFY(!pendingSamples().isEmpty());
    QVERIFY(service().clearScripts());
    settle();
    nextSample();
    nextSample();
    if (QTest::currentTestFailed()) return;
    QVERIFY(nothingWaits());

    stretch("a pause whose first answer never comes (its retry is answered), then a resume that meets a 502");
    run(30s);
    const int retries = logged(QStringLiteral("Retrying request (attempt 1): "));
    QVERIFY(service().script(kPause, heldThenFailed()));
    pause();
    runUntil([&] { return logged(QStringLiteral("Retrying request (attempt 1): ")) == retries + 1; },
             "the pause never timed out");
    QVERIFY(service().clearScripts());
    run(60s);
    QCOMPARE(answered(kPause), 1);
    QVERIFY(service().failNext(kResume, 502, QStringLiteral("Bad Gateway")));
    resume();
    if (QTest::currentTestFailed()) return;

    stretch("dropped connections: the window's retry goes; then a window lost on both tries and an upload's 500");
    QVERIFY(service().dropNext(kActivities, 2));
    nextSample();
    runUntil([&] { return pendingSamples().isEmpty(); }, "the window's retry never went");
    QVERIFY(service().dropNext(kActivities, 3));
    QVERIFY(service().failNext(kScreenshots, 500, QStringLiteral("Internal Server Error")));
    nextSample();
    if (QTest::currentTestFailed()) return;
    QVERIFY(!pendingSamples().isEmpty());
    nextSample();
    runUntil([&] { return pendingSamples().isEmpty(); }, "what was kept never went");

    stretch("the session ends (the stop's connection is dropped, its retry goes) and is submitted");
    run(30s);
    QVERIFY(service().dropNext(kStop, 2));
    end();
    runUntil([&] { return answered(kStop) == 1; }, "the stop never arrived");
    submit();
    runUntil([&] { return answered(kSubmit) == 1; }, "the submit never arrived");
    if (QTest::currentTestFailed()) return;

    stretch("the network goes: a session kept on this computer, paused and resumed, then ended");
    run(30s);
    startOffline();
    for (int sample = 1; sample <= 2; ++sample) nextSample();
    waitUntilKept(3);
    run(20s);
    pause();
    run(40s);
    resume();
    for (int sample = 1; sample <= 2; ++sample) nextSample();
    waitUntilKept(6);
    run(20s);
    end();
    if (QTest::currentTestFailed()) return;

    stretch("still offline: a second session kept on this computer");
    run(10s);
    submit();
    startOffline();
    nextSample();
    nextSample();
    waitUntilKept(3);
    run(20s);
    end();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(m_store->pending().size(), 2);

    stretch("the network is back: the first session's time log cannot be opened (503); the second session goes");
    run(20s);
    QVERIFY(service().failNext(kStart, 503, QStringLiteral("Service Unavailable")));
    goOnline();
    runUntil([&] { return !sync().isSyncing() && m_store->pending().size() == 1; }, "the first replay never ended");

    stretch("the network flaps: an upload's connection is lost (its retry goes), the next upload meets a 503");
    const int replayUploadsFailed = logged(QStringLiteral("offline screenshot upload failed: "));
    goOffline();
    QVERIFY(service().dropNext(kScreenshots, 2));
    QVERIFY(service().failNext(kScreenshots, 503, QStringLiteral("Service Unavailable")));
    goOnline();
    runUntil(
        [&] {
          return !sync().isSyncing() &&
                 logged(QStringLiteral("offline screenshot upload failed: ")) > replayUploadsFailed;
        },
        "the second replay never ended");

    stretch("the network flaps: the windows' answer never comes, on both tries; the service takes them late");
    const int replayWindowsFailed = logged(QStringLiteral("offline activities submit failed: "));
    goOffline();
    QVERIFY(service().delayNext(kActivities, kHeld, 2));
    goOnline();
    runUntil(
        [&] {
          return !sync().isSyncing() &&
                 logged(QStringLiteral("offline activities submit failed: ")) > replayWindowsFailed;
        },
        "the held windows never timed out");
    QVERIFY(service().clearScripts());
    settle();

    stretch("the network flaps under a 401 storm: the replay refreshes and ends");
    goOffline();
    expireTokens();
    goOnline();
    runUntil([&] { return !sync().isSyncing() && m_store->loadAll().isEmpty(); }, "the last replay never ended");
    if (QTest::currentTestFailed()) return;

    stretch("online again: the service revokes every token, the refresh token too, and the session's work is kept");
    run(30s);
    startOnline();
    const QString fourth = m_session;
    QVERIFY(service().expireAllTokens());
    nextSample();
    QVERIFY(!pendingSamples().isEmpty());
    run(20s);
    const int submits = int(service().journal(kSubmit).size());
    const int stopsFailed = logged(QStringLiteral("stop tracking failed: "));
    end();  // its stop meets a 401 too: the time log stays open on the service
    // Only once that is settled does the user sign in again: a stop still on its way would otherwise wait for the
    // new sign-in's token and go through with it (on a slow machine it did, and nothing stayed open).
    runUntil([&] { return logged(QStringLiteral("stop tracking failed: ")) > stopsFailed; }, "the stop never failed");
    if (QTest::currentTestFailed()) return;

    stretch("the user signs out and in again, and submits: the kept stop goes first, then the work, then the submit");
    awaitTask(m_app->tokens.clearAuthSession(), "a sign-out");
    signIn();
    submit();
    runUntil([&] { return service().journal(kSubmit).size() == submits + 1; }, "the submit never arrived");
    QVERIFY(nothingWaits());
    if (QTest::currentTestFailed()) return;

    stretch("the next start meets a time log another copy of the app left open; the user ends it and starts anew");
    run(30s);
    const TimeLogEnvelope elsewhere =
        awaitTask(m_app->services.locator().get<TrackingApi>().start(*projects().selected()->id), "a start elsewhere");
    const QString leftOpen = elsewhere.data->timeLog->id.value_or(QString());
    awaitTask(tracker().start(), "a start the open time log stands in the way of");
    QVERIFY(unended().isOffered());
    QCOMPARE(unended().timeLogId().value_or(QString()), leftOpen);
    awaitTask(tracker().endUnendedAndStartNew(), "ending the open time log and starting anew");
    startedOnline();
    if (QTest::currentTestFailed()) return;

    stretch("a session whose last window the service fails just before the user ends and submits it");
    const QString fifth = m_session;
    nextSample();
    QVERIFY(service().failNext(kActivities, 503, QStringLiteral("Service Unavailable")));
    nextSample();
    run(20s);
    const int stops = answered(kStop);
    const int submitted = answered(kSubmit);
    end();
    runUntil([&] { return answered(kStop) == stops + 1; }, "the stop never arrived");
    submit();
    runUntil([&] { return answered(kSubmit) == submitted + 1; }, "the submit never arrived");
    if (QTest::currentTestFailed()) return;

    stretch("idle until the half hour; then the network flaps and the app syncs what it still holds");
    QVERIFY(time().steadyNow() - m_dayBegan < 30min);
    run(30min - (time().steadyNow() - m_dayBegan));
    goOffline();
    goOnline();
    awaitTask(tracker().trySync(), "the final sync");
    settle();

    // Six time logs: the three sessions that were submitted; the two kept offline replayed and stopped, and so is the
    // one left open elsewhere; none left open.
    const QJsonArray timeLogs = service().timeLogs();
    QCOMPARE(timeLogs.size(), 6);
    for (const QJsonValue& value : timeLogs) {
      const QJsonObject timeLog = value.toObject();
      const QString id = timeLog["id"].toString();
      const bool online = id == first || id == fourth || id == fifth;
      QCOMPARE(timeLog["status"].toString(), online ? QStringLiteral("submitted") : QStringLiteral("stopped"));
      if (timeLog["id"].toString() != first) continue;
      // The resume the service failed is not among the first session's events: the app's own resume stood.
      QStringList events;
      for (const QJsonValue& event : timeLog["events"].toArray()) events << event.toObject()["type"].toString();
      QCOMPARE(events, QStringList({"start", "pause", "stop", "submit"}));
    }

    everySampleArrivedExactlyOnce();
    if (QTest::currentTestFailed()) return;

    // Nothing waits on this computer.
    QVERIFY2(pendingSamples().isEmpty(), qPrintable(u"still pending: " % pendingSamples()));
    QVERIFY(m_store->loadAll().isEmpty());
    QVERIFY(!sync().isSyncing());
    qInfo("%lld virtual minutes in %lld ms of real time", qint64((time().steadyNow() - m_dayBegan) / 1min),
          qint64(m_realTime.elapsed()));
  }
};

QTEST_MAIN(TestTrackingSoak)
#include "test_tracking_soak.moc"
