#include "app_fixture.h"
#include "await_task.h"
#include "fake_native_side.h"
#include "kolkata_time_zone.h"
#include "log_capture.h"
#include "service_paths.h"
#include "shared_dev_service.h"
#include "tracking/recording_limits.h"
#include "tracking/session_texts.h"
#include "tracking/tracker_provider.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

// The multipart parts of one upload as name → value (the file part as its file name).
QMap<QString, QString> uploadParts(const QJsonValue& entry, QStringList* order = nullptr) {
  QMap<QString, QString> parts;
  for (const QJsonValue& part : entry.toObject()["body"].toObject()["parts"].toArray()) {
    const QJsonObject object = part.toObject();
    const QString name = object["name"].toString();
    parts[name] = object.contains("filename") ? object["filename"].toString() : object["value"].toString();
    if (order) *order << name;
  }
  return parts;
}

}  // namespace

// The sampling of a running session on virtual time: the native side is scripted, the service is the local one.
// A tick's requests are real, so each check waits for them before time moves on.
class TestCaptureSchedule : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<AppFixture> m_app;
  std::unique_ptr<FakeNativeSide> m_native;

  TrackerProvider& tracker() { return m_app->context.tracker; }
  AssignedProjects& projects() { return m_app->context.projects; }
  SessionSampler& sampler() { return m_app->context.sampler; }
  SamplingOutbox& outbox() { return m_app->context.outbox; }
  int uploads() { return int(service().journal(kScreenshots).size()); }
  int activityRequests() { return int(service().journal(kActivities).size()); }

  void initTest() override {
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.origin = service().origin(), .store = true});
    m_native = std::make_unique<FakeNativeSide>(m_app->messenger);
    m_app->signIn(service().issueAccessToken());
  }
  void cleanupTest() override {
    m_native.reset();
    m_app.reset();
  }

  // Starts a session on the first project and waits until its first tick has sent its window.
  void startSession() {
    awaitTask(projects().fetch());
    QVERIFY(!projects().isEmpty());
    projects().select(projects().projects().first());
    awaitTask(tracker().start());
    QCOMPARE(tracker().status(), TimerStatus::active);
    QTRY_COMPARE_WITH_TIMEOUT(m_native->captureCount(), 1, 10000);
  }

  // Moves time on and waits until the ticks it started have captured.
  void advanceTo(std::chrono::seconds step, int capturesThen) {
    QVERIFY(m_app->time.waitUntilAnswered());
    m_app->time.advance(step);
    QTRY_COMPARE_WITH_TIMEOUT(m_native->captureCount(), capturesThen, 10000);
  }

 private slots:
  void capturesFollowTheIntervalAndAResumeRestartsIt() {
    startSession();
    QCOMPARE(sampler().interval(), 600s);  // the seed profile: one screenshot per ten minutes
    advanceTo(599s, 1);
    advanceTo(1s, 2);
    advanceTo(300s, 2);  // 09:15 of a 09:00 start
    awaitTask(tracker().pause());
    advanceTo(120s, 2);  // nothing while paused, not even at 09:20
    awaitTask(tracker().resume());
    QTRY_COMPARE_WITH_TIMEOUT(m_native->captureCount(), 3, 10000);  // at once on resume
    advanceTo(599s, 3);
    advanceTo(1s, 4);
    awaitTask(tracker().end());
    advanceTo(1200s, 4);
  }

  void everyMonitorIsListedAndUploadedWithItsParts() {
    m_native->monitors = 2;
    LogCapture logs;
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 2, 10000);
    QCOMPARE(sampler().screenshots().size(), 2);
    QVERIFY(sampler().lastScreenshotAt());
    const QStringList files = sampler().screenshots();
    QVERIFY(files[0].endsWith(u"_mon0.png") && files[1].endsWith(u"_mon1.png"));
    QVERIFY(logs.contains(u"Captured screenshot 1/2: " % files[0] % u" (activeApp: Code Editor)"));
    QVERIFY(logs.contains(u"Captured screenshot 2/2: " % files[1] % u" (activeApp: Code Editor)"));
    QVERIFY(logs.contains(QStringLiteral("FORMDATA FOR SCREENSHOT UPLOAD: [(timeLogId, ")));

    const QJsonArray sent = service().journal(kScreenshots);
    QStringList fileNames;
    for (const QJsonValue& entry : sent) {
      QStringList order;
      const QMap<QString, QString> parts = uploadParts(entry, &order);
      QCOMPARE(order, QStringList({"timeLogId", "capturedAt", "activeApp", "timezone", "file"}));
      QCOMPARE(parts["timeLogId"], *tracker().timeLogId());
      QCOMPARE(parts["activeApp"], QStringLiteral("Code Editor"));
      QCOMPARE(parts["timezone"], QStringLiteral("Asia/Kolkata"));
      QCOMPARE(parts["capturedAt"], sampler().lastScreenshotAt()->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
      fileNames << parts["file"];
    }
    fileNames.sort();
    QCOMPARE(fileNames, QStringList({QFileInfo(files[0]).fileName(), QFileInfo(files[1]).fileName()}));
    QCOMPARE(service().timeLogs().first().toObject()["screenshots"].toArray().size(), 2);
  }

  void theCaptureAsksForABasePathInTheScreenshotFolder() {
    startSession();
    const QString base = m_native->captureBases().first();
    QCOMPARE(QFileInfo(base).absolutePath(), m_app->folder.filePath(QStringLiteral("Documents/screenshots")));
    QVERIFY(QFileInfo(base).fileName().contains(QRegularExpression(QStringLiteral("^screenshot_[0-9]{13}\\.png$"))));
  }

  void whatTheCaptureAnswersDecidesWhatIsListed_data() {
    QTest::addColumn<int>("monitors");
    QTest::addColumn<QList<int>>("unwritten");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<int>("listed");
    QTest::newRow("the first file missing") << 2 << QList<int>{0} << false << 1;
    QTest::newRow("no file written") << 1 << QList<int>{0} << false << 0;
    QTest::newRow("an error answer") << 2 << QList<int>{} << true << 0;
  }
  void whatTheCaptureAnswersDecidesWhatIsListed() {
    QFETCH(int, monitors);
    QFETCH(QList<int>, unwritten);
    QFETCH(bool, failing);
    QFETCH(int, listed);
    m_native->monitors = monitors;
    m_native->unwritten = QSet<int>(unwritten.begin(), unwritten.end());
    if (failing) m_native->captureError = channels::ChannelError{"bad_args", "Missing 'path'", {}};
    LogCapture logs;
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), listed, 10000);
    QCOMPARE(int(sampler().screenshots().size()), listed);
    if (listed == 1) QVERIFY(logs.contains(QStringLiteral("Captured screenshot 1/1: ")));
    QCOMPARE(sampler().lastScreenshotAt().has_value(), listed > 0);
    QVERIFY(m_app->context.recordingLimits.limits().isEmpty());
  }

  // The capture was asked for while the session ran; its answer comes after the user acted.
  void aCaptureAnsweredAfterAPauseOrEndRecordsNothing_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("listed");  // the files of the stretch after the action
    QTest::newRow("paused") << "pause" << 0;
    QTest::newRow("paused and resumed") << "pause and resume" << 1;
    QTest::newRow("ended") << "end" << 0;
  }
  void aCaptureAnsweredAfterAPauseOrEndRecordsNothing() {
    QFETCH(QString, action);
    QFETCH(int, listed);
    m_native->holdCaptures = true;
    startSession();
    awaitTask(action == u"end" ? tracker().end() : tracker().pause());
    if (action == u"pause and resume") {
      m_native->holdCaptures = false;
      m_app->time.advance(1s);  // a capture's files are named after the millisecond it began in
      awaitTask(tracker().resume());
      QTRY_COMPARE_WITH_TIMEOUT(uploads(), 1, 10000);  // the resumed stretch's own capture
    }
    m_native->releaseCaptures();
    QTest::qWait(200);
    QCOMPARE(uploads(), listed);
    QCOMPARE(int(sampler().screenshots().size()), listed);
    QCOMPARE(sampler().lastScreenshotAt().has_value(), listed > 0);
    // The abandoned capture's files are gone at once; the resumed stretch's stay.
    const QString abandoned = m_native->captureBases().first().chopped(4);
    QVERIFY(!QFile::exists(abandoned + QStringLiteral("_mon0.png")));
    if (listed > 0) QVERIFY(QFile::exists(m_native->captureBases().last().chopped(4) + QStringLiteral("_mon0.png")));
  }

  void windowsAreContiguousAndCarryTheCounts() {
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(activityRequests(), 1, 10000);
    QVERIFY(m_native->isListening());
    m_native->sendCounts({.keyboardStrokes = 3, .mouseClicks = 1, .mouseMovements = 2});
    m_native->sendEvent(channels::ChannelValue(channels::ChannelValue::Map{{"keyboardStrokes", 1}}));
    m_native->sendEvent(channels::ChannelValue(channels::ChannelValue::List{}));  // not a map: ignored
    m_native->sendEvent(channels::ChannelValue(7));
    advanceTo(600s, 2);
    QTRY_COMPARE_WITH_TIMEOUT(activityRequests(), 2, 10000);
    m_native->sendCounts({.mouseMovements = 600});
    advanceTo(600s, 3);
    QTRY_COMPARE_WITH_TIMEOUT(activityRequests(), 3, 10000);

    const QList<QJsonObject> windows = service().activityWindows();
    QCOMPARE(windows.size(), 3);
    // The first window is only as long as the first tick took.
    QCOMPARE(windows[0]["keyboardStrokes"].toInt(), 0);
    QCOMPARE(windows[0]["activityPercent"].toInt(), 0);
    QCOMPARE(windows[1]["keyboardStrokes"].toInt(), 4);
    QCOMPARE(windows[1]["mouseClicks"].toInt(), 1);
    QCOMPARE(windows[1]["mouseScrolls"].toInt(), 0);
    QCOMPARE(windows[1]["mouseMovements"].toInt(), 2);
    QCOMPARE(windows[1]["activityPercent"].toInt(), 1);
    QCOMPARE(windows[2]["activityPercent"].toInt(), 100);
    for (int i = 1; i < windows.size(); ++i) QCOMPARE(windows[i]["windowStart"], windows[i - 1]["windowEnd"]);
    QCOMPARE(windows[1]["activeApp"].toString(), QStringLiteral("Code Editor"));
    QVERIFY(windows[1]["windowEnd"].toString().endsWith(u'Z'));
    const QJsonObject request = service().journal(kActivities).first().toObject()["body"].toObject()["json"].toObject();
    QCOMPARE(request["timeLogId"].toString(), *tracker().timeLogId());
  }

  void countsOfAPauseAreNeverReported() {
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(activityRequests(), 1, 10000);
    m_native->sendCounts({.keyboardStrokes = 50});
    awaitTask(tracker().pause());
    QVERIFY(!m_native->isListening());
    m_native->sendCounts({.keyboardStrokes = 70});  // nobody listens
    awaitTask(tracker().resume());
    QTRY_COMPARE_WITH_TIMEOUT(activityRequests(), 2, 10000);
    m_native->sendCounts({.mouseClicks = 5});
    advanceTo(600s, 3);
    QTRY_COMPARE_WITH_TIMEOUT(activityRequests(), 3, 10000);
    const QList<QJsonObject> windows = service().activityWindows();
    QCOMPARE(windows[1]["keyboardStrokes"].toInt(), 0);
    QCOMPARE(windows[2]["keyboardStrokes"].toInt(), 0);
    QCOMPARE(windows[2]["mouseClicks"].toInt(), 5);
  }

  void anUnknownApplicationIsLeftOut_data() {
    QTest::addColumn<bool>("asError");
    QTest::newRow("null") << false;
    QTest::newRow("an error answer") << true;
  }
  void anUnknownApplicationIsLeftOut() {
    QFETCH(bool, asError);
    if (asError) {
      m_native->activeAppError = channels::ChannelError{"error", "no window", {}};
    } else {
      m_native->activeApp = std::string("   ");  // blank is no name either
    }
    LogCapture logs;
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(activityRequests(), 1, 10000);
    QVERIFY(!service().activityWindows().first().contains("activeApp"));
    QVERIFY(!uploadParts(service().journal(kScreenshots).first()).contains("activeApp"));
    QVERIFY(logs.contains(QStringLiteral("Captured screenshot 1/1: ")));
    QVERIFY(logs.mentions(QStringLiteral("(activeApp: null)")));
  }

  void aZoneThePlatformCannotNameIsSentAsTheOffset() {
    m_app->deviceInfo.timeZone = std::nullopt;
    LogCapture logs;
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 1, 10000);
    QCOMPARE(uploadParts(service().journal(kScreenshots).first())["timezone"], QStringLiteral("UTC+05:30"));
    QCOMPARE(logs.count(QStringLiteral("resolve timezone failed: ")), 1);
    // Once the offset was sent, it stays for the run even when the platform could answer again.
    m_app->deviceInfo.timeZone = QStringLiteral("Europe/London");
    advanceTo(600s, 2);
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 2, 10000);
    QCOMPARE(uploadParts(service().journal(kScreenshots).last())["timezone"], QStringLiteral("UTC+05:30"));
  }

  void failedRequestsAreLoggedAndTheSessionGoesOn() {
    QVERIFY(service().failNext(kActivities, 500, QStringLiteral("Boom")));
    QVERIFY(service().failNext(kScreenshots, 500, QStringLiteral("Boom")));
    LogCapture logs;
    startSession();
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains(QStringLiteral("upload screenshot failed: ")), 10000);
    QVERIFY(logs.contains(QStringLiteral("submit activities failed: ")));
    QCOMPARE(tracker().status(), TimerStatus::active);
    QCOMPARE(int(sampler().screenshots().size()), 1);  // listed, though its upload failed
    QVERIFY(QFileInfo::exists(sampler().screenshots().first()));
  }

  // A capture whose clock reading names files already there (the wall clock set back, or two captures within one
  // reading) takes the next free name: the files there may still wait to be sent.
  void aCaptureNeverWritesOverAnEarlierOne() {
    const QDir folder(m_app->folder.filePath(QStringLiteral("Documents/screenshots")));
    QVERIFY(QDir().mkpath(folder.path()));
    const QString stamp = QString::number(m_app->time.now().toMSecsSinceEpoch());
    const QString earlier = folder.filePath(u"screenshot_" % stamp % u"_mon0.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(earlier));
    const QByteArray kept = [&earlier] {
      QFile file(earlier);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Kept back for sending, so the start's purge spares it.
    awaitTask(m_app->storage.setString(
        QStringLiteral("pending_samples"),
        QStringLiteral(
            R"({"screenshots":[{"timeLogId":"elsewhere","filePath":"%1","capturedAt":"2026-03-02 09:00:00.000",)"
            R"("timezone":"Asia/Kolkata"}]})")
            .arg(earlier)));
    DevService::Answer down;
    down.status = 503;
    QVERIFY(service().script(kScreenshots, down, 100));
    startSession();
    const QString base = QFileInfo(m_native->captureBases().first()).fileName();
    QCOMPARE(base, u"screenshot_" % QString::number(stamp.toLongLong() + 1) % u".png");
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kept);
  }

  // A start clears the folder of earlier sessions' captures, but never a file that stored work names, whatever form
  // the work takes and whoever it belongs to.
  void theStartsPurgeSparesEveryFileOfStoredWork_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("kept");
    const QString outbox = QStringLiteral(R"({"screenshots":[{"timeLogId":"t-1","filePath":"%1",)"
                                          R"("capturedAt":"2026-03-02 09:00:00.000","timezone":"Asia/Kolkata"}]})");
    const QString sessions =
        QStringLiteral(R"([{"localId":"local_1","projectId":"p","startedAt":"2026-03-02 08:00:00",)"
                       R"("screenshots":[{"filePath":"%1","uploaded":false}]}])");
    QTest::newRow("another account's uploads, set aside") << "pending_samples@user-a" << outbox << true;
    QTest::newRow("another account's offline sessions, set aside") << "offline_sessions@user-a" << sessions << true;
    QTest::newRow("offline sessions set aside as unreadable")
        << "offline_sessions_unreadable" << QStringLiteral(R"([{"localId":7,"screenshots":[{"filePath":"%1"}]}])")
        << true;
    QTest::newRow("an offline sessions value no reader can decode") << "offline_sessions"
                                                                    << "[{\"filePath\":\"%1" << true;
    QTest::newRow("named by nothing stored") << "unrelated"
                                             << "no file here" << false;
  }

  void theStartsPurgeSparesEveryFileOfStoredWork() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, kept);
    const QDir folder(m_app->folder.filePath(QStringLiteral("Documents/screenshots")));
    QVERIFY(QDir().mkpath(folder.path()));
    const QString file = folder.filePath(QStringLiteral("screenshot_1700000000000_mon0.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(file));
    awaitTask(m_app->storage.setString(key, value.contains(u"%1") ? value.arg(file) : value));

    startSession();

    QCOMPARE(QFileInfo::exists(file), kept);
  }

  // A screenshot's file is needed only until the service has it, except the latest capture's, which the preview shows.
  void onlyTheLatestCaptureStaysOnceTheServiceHasIt() {
    m_native->monitors = 2;
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 2, 10000);
    const QStringList first = sampler().screenshots();
    QVERIFY(QFileInfo::exists(first[0]) && QFileInfo::exists(first[1]));
    advanceTo(600s, 2);
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(first[0]) && !QFileInfo::exists(first[1]), 10000);
    const QStringList latest = sampler().screenshots().mid(2);
    QCOMPARE(latest.size(), 2);
    QVERIFY(QFileInfo::exists(latest[0]) && QFileInfo::exists(latest[1]));
  }

  // Makes the service fail every sample from now on, as in an outage of the endpoints that take them.
  void refuseSamples() {
    DevService::Answer down;
    down.status = 503;
    QVERIFY(service().script(kActivities, down, 100));
    QVERIFY(service().script(kScreenshots, down, 100));
  }

  // Waits until the outbox has tried what it holds and holds `samples`.
  void waitUntilKept(int samples) {
    QTRY_VERIFY_WITH_TIMEOUT(!outbox().isSending() && outbox().waitingSamples() == samples, 10000);
  }

  // A minute without the service loses nothing: what failed is kept in storage, the screen says how much waits and
  // why, and it is sent once the service is back, each thing once.
  void whatAnOutageKeptBackIsSentWhenTheServiceAnswers() {
    m_native->monitors = 2;
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 2, 10000);
    refuseSamples();
    advanceTo(600s, 2);
    waitUntilKept(3);
    const QJsonObject kept =
        QJsonDocument::fromJson(m_app->storage.getString(QStringLiteral("pending_samples")).value_or("").toUtf8())
            .object();
    QCOMPARE(kept["windows"].toArray().size(), 1);
    QCOMPARE(kept["screenshots"].toArray().size(), 2);
    QCOMPARE(SessionTexts::waiting(outbox().waitingSamples(), outbox().waitingStops(), outbox().waitingSubmissions(),
                                   outbox().holdup()),
             std::optional(QStringLiteral("3 uploads waiting: Vantrel answered with an error, trying again")));

    // The stop does not wait behind them, and the next start purges the folder: the kept files stay, and go once the
    // service takes samples again.
    awaitTask(tracker().end());
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls().last(), QStringLiteral("stop"), 10000);
    QVERIFY(service().clearScripts());
    awaitTask(tracker().start());
    QTRY_COMPARE_WITH_TIMEOUT(m_native->captureCount(), 3, 10000);
    QVERIFY(m_app->time.waitUntilAnswered());
    // The service's figures, not the kept value: that is empty for a moment between one monitor's file and the next.
    const auto taken = [this](const char* what) {
      qsizetype count = 0;
      for (const QJsonValue& log : service().timeLogs()) count += log.toObject()[what].toArray().size();
      return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(taken("screenshots"), 6, 10000);  // two monitors, three captures
    QCOMPARE(taken("activities"), 3);                           // the first session's two, the second's first
    QCOMPARE(service().timeLogs().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->storage.getString(QStringLiteral("pending_samples")), 10000);
    QVERIFY(!outbox().holdup());
  }

  // A submitted time log takes no more samples: what the service failed to take of the session goes before the
  // submission, which waits for it.
  void whatWasKeptBackGoesBeforeTheTimesheet() {
    m_native->monitors = 2;
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 2, 10000);
    refuseSamples();
    advanceTo(600s, 2);
    waitUntilKept(3);

    awaitTask(tracker().end());
    awaitTask(tracker().submitTimesheet());
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls().last(), QStringLiteral("stop"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!outbox().isSending(), 10000);
    QCOMPARE(outbox().waitingSubmissions(), 1);
    QVERIFY(service().journal(kSubmit).isEmpty());

    QVERIFY(service().clearScripts());
    awaitTask(tracker().trySync());
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls().last(), QStringLiteral("submit"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->storage.getString(QStringLiteral("pending_samples")), 10000);
    const QJsonObject timeLog = service().timeLogs().first().toObject();
    QCOMPARE(timeLog["status"].toString(), QStringLiteral("submitted"));
    QCOMPARE(timeLog["activities"].toArray().size(), 2);
    QCOMPARE(timeLog["screenshots"].toArray().size(), 4);
  }

  // Signing out and in again (the service revoked the tokens, say) is the same person: what was kept back of their
  // session is still theirs to send.
  void whatWasKeptBackOutlivesASignOutAndSignIn() {
    awaitTask(m_app->tokens.saveSignIn(service().issueAccessToken()));
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 1, 10000);
    refuseSamples();
    advanceTo(600s, 2);
    waitUntilKept(2);
    awaitTask(tracker().end());
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls().last(), QStringLiteral("stop"), 10000);

    awaitTask(m_app->tokens.clearAuthSession());
    awaitTask(m_app->tokens.saveSignIn(service().issueAccessToken()));
    QVERIFY(m_app->storage.getString(QStringLiteral("pending_samples")));
    QVERIFY(service().clearScripts());
    awaitTask(tracker().submitTimesheet());
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->storage.getString(QStringLiteral("pending_samples")), 10000);
    const QJsonObject timeLog = service().timeLogs().first().toObject();
    QCOMPARE(timeLog["status"].toString(), QStringLiteral("submitted"));
    QCOMPARE(timeLog["activities"].toArray().size(), 2);
    QCOMPARE(timeLog["screenshots"].toArray().size(), 2);
  }

  void whatTheServiceRefusesIsNotKept() {
    startSession();
    QVERIFY(service().failNext(kActivities, 400, QStringLiteral("activities[0].windowEnd is before windowStart")));
    QVERIFY(service().failNext(kScreenshots, 400, QStringLiteral("file must be a PNG image")));
    LogCapture logs;
    advanceTo(600s, 2);
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains(QStringLiteral("upload screenshot failed: ")), 10000);
    QVERIFY(m_app->time.waitUntilAnswered());
    QTRY_VERIFY_WITH_TIMEOUT(!outbox().isSending(), 10000);
    QVERIFY(!m_app->storage.getString(QStringLiteral("pending_samples")));
    QVERIFY(!outbox().holdup());
  }

  void aSessionThatCannotRecordSaysSo_data() {
    QTest::addColumn<bool>("input");
    QTest::addColumn<bool>("capture");
    QTest::newRow("input refused") << true << false;
    QTest::newRow("capture refused") << false << true;
  }
  void aSessionThatCannotRecordSaysSo() {
    QFETCH(bool, input);
    QFETCH(bool, capture);
    const channels::ChannelError refusal{"unavailable", "no X11 display", {}};
    if (input) m_native->listenError = refusal;
    if (capture) m_native->captureError = refusal;
    startSession();
    using What = RecordingLimits::What;
    const What refused = input ? What::Activity : What::Screenshots;
    QTRY_VERIFY_WITH_TIMEOUT(m_app->context.recordingLimits.isOff(refused), 10000);
    // In the native side's words, and only what was refused.
    QCOMPARE(m_app->context.recordingLimits.limits().size(), 1);
    QCOMPARE(m_app->context.recordingLimits.find(refused)->notice, QStringLiteral("no X11 display"));
    QCOMPARE(tracker().status(), TimerStatus::active);  // the time is still tracked
    advanceTo(600s, 2);
    QVERIFY(m_app->time.waitUntilAnswered());
    // No window claims an idle user when nothing could be counted.
    QTRY_VERIFY_WITH_TIMEOUT(!outbox().isSending() && outbox().waitingSamples() == 0, 10000);
    QCOMPARE(activityRequests(), input ? 0 : 2);
    QCOMPARE(uploads(), capture ? 0 : 2);
  }

  // A refusal for one capture (a question to share the screen nobody answered) ends when the next capture works:
  // the notice goes, and that capture is sent.
  void aCaptureThatWorksAgainEndsItsRefusal() {
    m_native->captureError = channels::ChannelError{"unavailable", "the question was not answered", {}};
    startSession();
    QTRY_VERIFY_WITH_TIMEOUT(m_app->context.recordingLimits.isOff(RecordingLimits::What::Screenshots), 10000);
    m_native->captureError.reset();
    advanceTo(600s, 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_app->context.recordingLimits.limits().isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 1, 10000);
  }

  void withoutATimeLogNothingIsSent() {
    DevService::Answer started;
    started.status = 201;
    started.body = QJsonObject{{"success", true}, {"data", QJsonObject{{"message", "Started"}}}};
    QVERIFY(service().script(QStringLiteral("/api/v1/me/tracking/start"), started));
    m_native->monitors = 2;
    startSession();
    QVERIFY(!tracker().timeLogId());
    advanceTo(600s, 2);
    QVERIFY(m_app->time.waitUntilAnswered());
    QCOMPARE(int(sampler().screenshots().size()), 4);  // still taken and listed
    QCOMPARE(activityRequests(), 0);
    QCOMPARE(uploads(), 0);
  }
};

QTEST_MAIN(TestCaptureSchedule)
#include "test_capture_schedule.moc"
