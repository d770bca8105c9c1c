#include "json_text.h"
#include "tracking/live_session.h"
#include "tracking/session_record.h"
#include "tracking/time_log.h"

#include <QTest>

#include <ctime>
#include <functional>

using vantrel::ActivityWindow;
using vantrel::Json;
using vantrel::JsonReadError;
using vantrel::LiveSession;
using vantrel::ScreenshotRecord;
using vantrel::SessionRecord;
using vantrel::TimeLogEnvelope;
using vantrel::TimeLogStart;

using vantrel::test::dumped;
using vantrel::test::parsed;

namespace {

// A token-like value planted in hostile input: no error text may repeat it.
const QByteArray kSecret = "eyJhbGciOiJIUzI1NiJ9.secret.sig";

// The stand-in for absent times: 09:00 in Berlin, 08:00 UTC. Built on call, after the test has chosen the zone.
QDateTime now() {
  return QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::LocalTime);
}

// A second stand-in for reading written text back, so that a time which was lost on writing cannot pass for one
// that was kept.
QDateTime later() {
  return QDateTime(QDate(2027, 1, 1), QTime(12, 0), Qt::LocalTime);
}

// `base` with the members of `changes` replaced in place (key order kept) or appended.
QByteArray with(const QByteArray& base, const QByteArray& changes) {
  Json object = parsed(base);
  const Json replacements = parsed(changes);
  for (const auto& item : replacements.items()) object[item.key()] = item.value();
  return dumped(object);
}

const QByteArray kEmptyWindow =
    R"({"windowStart":"2026-03-02T08:00:00.000Z","windowEnd":"2026-03-02T08:00:00.000Z","keyboardStrokes":0,)"
    R"("mouseClicks":0,"mouseScrolls":0,"mouseMovements":0,"activityPercent":0})";

const QByteArray kFullWindow =
    R"({"windowStart":"2026-03-02T08:00:00.000Z","windowEnd":"2026-03-02T08:01:00.500Z","activeApp":"Figma",)"
    R"("activeWindowTitle":"Board","activeUrl":"example.test/b","keyboardStrokes":41,"mouseClicks":7,)"
    R"("mouseScrolls":3,"mouseMovements":250,"activityPercent":64})";

const QByteArray kEmptyScreenshot =
    R"({"filePath":"","capturedAt":"2026-03-02T09:00:00.000","activeApp":null,"timezone":null,"monitorIndex":0,)"
    R"("monitorCount":1,"uploaded":false})";

const QByteArray kFullScreenshot =
    R"({"filePath":"/home/dana/.vantrel/shots/s1_0.png","capturedAt":"2026-03-02T09:10:00.250","activeApp":"Figma",)"
    R"("timezone":"Europe/Berlin","monitorIndex":1,"monitorCount":2,"uploaded":true})";

const QByteArray kEmptySession =
    R"({"localId":"","projectId":"","projectName":null,"startedAt":"2026-03-02T09:00:00.000","endedAt":null,)"
    R"("elapsedSeconds":0,"status":"pendingSync","serverTimeLogId":null,"screenshots":[],"activities":[],)"
    R"("activitiesSynced":false})";

const QByteArray kFullSession =
    R"({"localId":"local_1772438400000000","projectId":"p-1","projectName":"Atlas",)"
    R"("startedAt":"2026-03-02T09:00:00.000","endedAt":"2026-03-02T10:30:00.000","elapsedSeconds":5100,)"
    R"("status":"syncing","serverTimeLogId":"tl-9","screenshots":[)" +
    kFullScreenshot + "," + kEmptyScreenshot + R"(],"activities":[)" + kFullWindow + R"(],"activitiesSynced":true})";

const QByteArray kEmptyLive =
    R"({"timeLogId":null,"projectId":null,"projectName":null,"startedAt":"2026-03-02T09:00:00.000",)"
    R"("elapsedSeconds":0,"savedAt":"2026-03-02T09:00:00.000"})";

const QByteArray kFullLive =
    R"({"timeLogId":"tl-9","projectId":"p-1","projectName":"Atlas","startedAt":"2026-03-02T08:30:00.000",)"
    R"("elapsedSeconds":1800,"savedAt":"2026-03-02T09:00:00.000"})";

using Reader = std::function<Json(const Json&, const QDateTime&)>;

Reader readerFor(const QString& kind) {
  if (kind == u"window")
    return [](const Json& j, const QDateTime& t) { return ActivityWindow::fromJson(j, t).toJson(); };
  if (kind == u"screenshot") {
    return [](const Json& j, const QDateTime& t) { return ScreenshotRecord::fromJson(j, t).toJson(); };
  }
  if (kind == u"session")
    return [](const Json& j, const QDateTime& t) { return SessionRecord::fromJson(j, t).toJson(); };
  return [](const Json& j, const QDateTime& t) { return LiveSession::fromJson(j, t).toJson(); };
}

// Reads `document`, checks the exact written text, then checks that the written text reads back to itself.
void checkReadAndWritten(const QString& kind, const QByteArray& document, const QByteArray& written) {
  const Reader read = readerFor(kind);
  const QByteArray first = dumped(read(parsed(document), now()));
  QCOMPARE(first, written);
  QCOMPARE(dumped(read(parsed(first), later())), written);
}

TimeLogEnvelope parseStart(const QByteArray& body) {
  return TimeLogEnvelope::parse(QString::fromUtf8(body), &TimeLogStart::fromJson);
}

}  // namespace

class TestSessionRecords : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Local time must differ from UTC, or a bound written in the wrong form would pass unnoticed.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCOMPARE(now().offsetFromUtc(), 3600);
  }

  // Each row: what is read (with now() standing in for absent times) and the exact text it is written as.
  void activityWindow_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("every member") << kFullWindow << kFullWindow;
    QTest::newRow("empty object") << QByteArray("{}") << kEmptyWindow;
    QTest::newRow("local bounds are written in UTC")
        << QByteArray(R"({"windowStart":"2026-03-02T09:00:30.000","windowEnd":"2026-03-02T09:01:00.500"})")
        << with(kEmptyWindow, R"({"windowStart":"2026-03-02T08:00:30.000Z","windowEnd":"2026-03-02T08:01:00.500Z"})");
    QTest::newRow("bound with an offset") << QByteArray(R"({"windowStart":"2026-03-02T13:31:00+05:30"})")
                                          << with(kEmptyWindow, R"({"windowStart":"2026-03-02T08:01:00.000Z"})");
    QTest::newRow("unreadable bounds give now")
        << QByteArray(R"({"windowStart":"yesterday","windowEnd":""})") << kEmptyWindow;
    QTest::newRow("empty texts left out")
        << QByteArray(R"({"activeApp":"","activeWindowTitle":"","activeUrl":""})") << kEmptyWindow;
    QTest::newRow("null texts left out") << QByteArray(
                                                R"({"activeApp":null,"activeWindowTitle":null,"activeUrl":null})")
                                         << kEmptyWindow;
    QTest::newRow("one text present")
        << QByteArray(R"({"activeUrl":"example.test"})")
        << QByteArray(R"({"windowStart":"2026-03-02T08:00:00.000Z","windowEnd":"2026-03-02T08:00:00.000Z",)"
                      R"("activeUrl":"example.test","keyboardStrokes":0,"mouseClicks":0,"mouseScrolls":0,)"
                      R"("mouseMovements":0,"activityPercent":0})");
    QTest::newRow("fractions truncated toward zero")
        << QByteArray(R"({"keyboardStrokes":12.9,"mouseClicks":-3.7,"activityPercent":99.99})")
        << with(kEmptyWindow, R"({"keyboardStrokes":12,"mouseClicks":-3,"activityPercent":99})");
    QTest::newRow("members out of order")
        << QByteArray(R"({"activityPercent":64,"mouseMovements":250,"mouseScrolls":3,"mouseClicks":7,)"
                      R"("keyboardStrokes":41,"activeUrl":"example.test/b","activeWindowTitle":"Board",)"
                      R"("activeApp":"Figma","windowEnd":"2026-03-02T08:01:00.500Z",)"
                      R"("windowStart":"2026-03-02T08:00:00.000Z"})")
        << kFullWindow;
  }

  void activityWindow() {
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, written);
    checkReadAndWritten("window", document, written);
  }

  void screenshotRecord_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("every member") << kFullScreenshot << kFullScreenshot;
    QTest::newRow("empty object") << QByteArray("{}") << kEmptyScreenshot;
    QTest::newRow("UTC capture time is written in local time")
        << QByteArray(R"({"capturedAt":"2026-03-02T08:10:00.250Z"})")
        << with(kEmptyScreenshot, R"({"capturedAt":"2026-03-02T09:10:00.250"})");
    QTest::newRow("unreadable capture time gives now") << QByteArray(R"({"capturedAt":"soon"})") << kEmptyScreenshot;
    QTest::newRow("empty text kept, unlike a window's")
        << QByteArray(R"({"activeApp":""})") << with(kEmptyScreenshot, R"({"activeApp":""})");
    QTest::newRow("fractions truncated toward zero")
        << QByteArray(R"({"monitorIndex":1.5,"monitorCount":-2.5})")
        << with(kEmptyScreenshot, R"({"monitorIndex":1,"monitorCount":-2})");
    QTest::newRow("members out of order")
        << QByteArray(R"({"uploaded":true,"monitorCount":2,"monitorIndex":1,"timezone":"Europe/Berlin",)"
                      R"("activeApp":"Figma","capturedAt":"2026-03-02T09:10:00.250",)"
                      R"("filePath":"/home/dana/.vantrel/shots/s1_0.png"})")
        << kFullScreenshot;
  }

  void screenshotRecord() {
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, written);
    checkReadAndWritten("screenshot", document, written);
  }

  void sessionRecord_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("every member, nested records too") << kFullSession << kFullSession;
    QTest::newRow("empty object") << QByteArray("{}") << kEmptySession;
    QTest::newRow("nulls") << QByteArray(R"({"projectName":null,"endedAt":null,"screenshots":null,"activities":null,)"
                                         R"("status":null,"elapsedSeconds":null,"activitiesSynced":null})")
                           << kEmptySession;
    QTest::newRow("elapsed 12.9") << QByteArray(R"({"elapsedSeconds":12.9})")
                                  << with(kEmptySession, R"({"elapsedSeconds":12})");
    QTest::newRow("elapsed -3.7") << QByteArray(R"({"elapsedSeconds":-3.7})")
                                  << with(kEmptySession, R"({"elapsedSeconds":-3})");
    QTest::newRow("unreadable start gives now") << QByteArray(R"({"startedAt":"12:00"})") << kEmptySession;
    QTest::newRow("unreadable end gives none") << QByteArray(R"({"endedAt":"later"})") << kEmptySession;
    QTest::newRow("UTC times are written in local time")
        << QByteArray(R"({"startedAt":"2026-03-01T23:30:00Z","endedAt":"2026-03-02T00:15:00.001Z"})")
        << with(kEmptySession, R"({"startedAt":"2026-03-02T00:30:00.000","endedAt":"2026-03-02T01:15:00.001"})");
    QTest::newRow("nested defaults filled")
        << QByteArray(R"({"screenshots":[{}],"activities":[{}]})")
        << with(kEmptySession, "{\"screenshots\":[" + kEmptyScreenshot + "],\"activities\":[" + kEmptyWindow + "]}");
  }

  void sessionRecord() {
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, written);
    checkReadAndWritten("session", document, written);
  }

  void liveSession_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("every member") << kFullLive << kFullLive;
    QTest::newRow("empty object") << QByteArray("{}") << kEmptyLive;
    QTest::newRow("recorded offline") << QByteArray(R"({"timeLogId":null,"projectId":"p-1","elapsedSeconds":61.9})")
                                      << with(kEmptyLive, R"({"projectId":"p-1","elapsedSeconds":61})");
    QTest::newRow("unreadable times give now")
        << QByteArray(R"({"startedAt":"2026-02-30T09:00:00","savedAt":"never"})") << kEmptyLive;
    QTest::newRow("UTC times are written in local time")
        << QByteArray(R"({"startedAt":"2026-03-02T07:30:00Z","savedAt":"2026-03-02T08:05:00Z"})")
        << with(kEmptyLive, R"({"startedAt":"2026-03-02T08:30:00.000","savedAt":"2026-03-02T09:05:00.000"})");
  }

  void liveSession() {
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, written);
    checkReadAndWritten("live", document, written);
  }

  // Built values, not read ones: what is written must read back as the same value, every time kept to the
  // millisecond and a window's bounds as the same instants.
  void builtValuesReadBackEqual() {
    const QDateTime summerLocal(QDate(2026, 7, 15), QTime(23, 59, 59, 999), Qt::LocalTime);
    const QDateTime winterUtc(QDate(2026, 1, 31), QTime(23, 30, 0, 7), Qt::UTC);

    ActivityWindow window;
    window.windowStart = summerLocal;
    window.windowEnd = winterUtc;
    window.activeApp = QStringLiteral("Code");
    window.mouseMovements = 9000000000LL;
    const ActivityWindow windowBack = ActivityWindow::fromJson(window.toJson(), later());
    QCOMPARE(windowBack.windowStart, summerLocal);
    QCOMPARE(windowBack.windowEnd, winterUtc);
    QVERIFY(windowBack == window);

    ScreenshotRecord shot;
    shot.filePath = QStringLiteral("/tmp/Ünïcode ✓.png");
    shot.capturedAt = winterUtc;
    shot.timezone = QStringLiteral("Europe/Berlin");
    shot.monitorCount = 3;
    SessionRecord session;
    session.localId = QStringLiteral("local_1");
    session.startedAt = summerLocal;
    session.endedAt = winterUtc;
    session.status = SessionRecord::kRecording;
    session.screenshots = {shot, ScreenshotRecord{}};
    session.screenshots[1].capturedAt = summerLocal;
    session.activities = {window};
    session.activitiesSynced = true;
    const SessionRecord sessionBack = SessionRecord::fromJson(session.toJson(), later());
    QVERIFY(sessionBack == session);
    // The local form keeps the local wall-clock time, also when the value was held in UTC.
    QCOMPARE(sessionBack.endedAt->toLocalTime().date(), QDate(2026, 2, 1));
    QCOMPARE(sessionBack.endedAt->toLocalTime().time(), QTime(0, 30, 0, 7));
    QCOMPARE(sessionBack.startedAt.toLocalTime().time(), QTime(23, 59, 59, 999));

    LiveSession live;
    live.timeLogId = QStringLiteral("tl-1");
    live.startedAt = winterUtc;
    live.savedAt = summerLocal;
    live.elapsedSeconds = -1;
    QVERIFY(LiveSession::fromJson(live.toJson(), later()) == live);
  }

  // One member of the wrong JSON type, however deep, refuses the whole value; the error names no value.
  void wrongTypesRefuseTheWhole_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("document");
    const QByteArray secret = "\"" + kSecret + "\"";
    QTest::newRow("window not an object") << "window" << QByteArray("[]");
    QTest::newRow("window bound a number") << "window" << QByteArray(R"({"windowStart":1772438400})");
    QTest::newRow("window count as text") << "window" << QByteArray(R"({"mouseClicks":)" + secret + "}");
    QTest::newRow("window text a number") << "window" << QByteArray(R"({"activeApp":5})");
    QTest::newRow("screenshot not an object") << "screenshot" << secret;
    QTest::newRow("screenshot path a number") << "screenshot" << QByteArray(R"({"filePath":1})");
    QTest::newRow("screenshot flag as text") << "screenshot" << QByteArray(R"({"uploaded":)" + secret + "}");
    QTest::newRow("screenshot flag a number") << "screenshot" << QByteArray(R"({"uploaded":1})");
    QTest::newRow("session project id a number") << "session" << QByteArray(R"({"projectId":42})");
    QTest::newRow("session status a boolean") << "session" << QByteArray(R"({"status":true})");
    QTest::newRow("session end a number") << "session" << QByteArray(R"({"endedAt":5})");
    QTest::newRow("session elapsed as text") << "session" << QByteArray(R"({"elapsedSeconds":)" + secret + "}");
    QTest::newRow("session screenshots an object") << "session" << QByteArray(R"({"screenshots":{}})");
    QTest::newRow("session screenshot not an object") << "session" << QByteArray(R"({"screenshots":[{},1]})");
    QTest::newRow("session screenshot member wrong")
        << "session" << QByteArray(R"({"screenshots":[{"filePath":"a.png"},{"monitorIndex":)" + secret + "}]}");
    QTest::newRow("session window not an object") << "session" << QByteArray(R"({"activities":[)" + secret + "]}");
    QTest::newRow("session window member wrong") << "session" << QByteArray(R"({"activities":[{"activeUrl":[]}]})");
    QTest::newRow("session synced flag as text") << "session" << QByteArray(R"({"activitiesSynced":"true"})");
    QTest::newRow("live time log id a number") << "live" << QByteArray(R"({"timeLogId":7})");
    QTest::newRow("live saved a boolean") << "live" << QByteArray(R"({"savedAt":false})");
    QTest::newRow("live elapsed as text") << "live" << QByteArray(R"({"elapsedSeconds":)" + secret + "}");
    QTest::newRow("live elapsed past 64 bits") << "live" << QByteArray(R"({"elapsedSeconds":1e30})");
  }

  void wrongTypesRefuseTheWhole() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, document);
    const Reader read = readerFor(kind);
    try {
      read(parsed(document), now());
      QFAIL("read a value of the wrong type");
    } catch (const JsonReadError& error) {
      QVERIFY2(!QByteArray(error.what()).contains(kSecret), error.what());
    }
  }

  void startAnswerReadsTheTimeLog() {
    const TimeLogEnvelope envelope = parseStart(
        R"({"success":true,"data":{"message":"Timer started","timeLog":{"id":"tl-9",)"
        R"("startedAt":"2026-03-02T08:00:00.125Z","project":{"id":"p-1","name":"Atlas"},"status":"running"}},)"
        R"("timestamp":"2026-03-02T08:00:00.200Z"})");
    QCOMPARE(envelope.success, true);
    QVERIFY(envelope.data);
    QCOMPARE(envelope.data->message, QStringLiteral("Timer started"));
    QVERIFY(envelope.data->timeLog);
    const auto& timeLog = *envelope.data->timeLog;
    QCOMPARE(timeLog.id, QStringLiteral("tl-9"));
    QCOMPARE(timeLog.startedAt, QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0, 125), Qt::UTC));
    QCOMPARE(timeLog.startedAt->toLocalTime().time(), QTime(9, 0, 0, 125));
    QVERIFY(timeLog.project);
    QCOMPARE(timeLog.project->id, QStringLiteral("p-1"));
    QCOMPARE(timeLog.project->name, QStringLiteral("Atlas"));
    QCOMPARE(timeLog.status, QStringLiteral("running"));
  }

  void startAnswerAbsentParts_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("hasTimeLog");
    QTest::newRow("no time log") << QByteArray(R"({"message":"ok"})") << false;
    QTest::newRow("null time log") << QByteArray(R"({"timeLog":null})") << false;
    QTest::newRow("empty time log") << QByteArray(R"({"timeLog":{}})") << true;
    QTest::newRow("null members") << QByteArray(R"({"timeLog":{"id":null,"startedAt":null,"project":null}})") << true;
  }

  void startAnswerAbsentParts() {
    QFETCH(QByteArray, data);
    QFETCH(bool, hasTimeLog);
    const TimeLogEnvelope envelope = parseStart(R"({"success":true,"data":)" + data + "}");
    QVERIFY(envelope.data);
    QCOMPARE(envelope.data->timeLog.has_value(), hasTimeLog);
    if (!hasTimeLog) return;
    QCOMPARE(envelope.data->timeLog->id, std::nullopt);
    QCOMPARE(envelope.data->timeLog->startedAt, std::nullopt);
    QCOMPARE(envelope.data->timeLog->project, std::nullopt);
  }

  void startAnswerRefused_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("start not a date-time") << QByteArray(R"({"timeLog":{"startedAt":")" + kSecret + R"("}})");
    QTest::newRow("start empty") << QByteArray(R"({"timeLog":{"startedAt":""}})");
    QTest::newRow("start a number") << QByteArray(R"({"timeLog":{"startedAt":1772438400}})");
    QTest::newRow("time log as text") << QByteArray(R"({"timeLog":"x"})");
    QTest::newRow("time log a list") << QByteArray(R"({"timeLog":[]})");
    QTest::newRow("id a number") << QByteArray(R"({"timeLog":{"id":9}})");
    QTest::newRow("project as text") << QByteArray(R"({"timeLog":{"project":"p-1"}})");
    QTest::newRow("project name a number") << QByteArray(R"({"timeLog":{"project":{"name":1}}})");
    QTest::newRow("message a boolean") << QByteArray(R"({"message":false})");
  }

  void startAnswerRefused() {
    QFETCH(QByteArray, data);
    try {
      parseStart(R"({"success":true,"data":)" + data + "}");
      QFAIL("read a start answer of the wrong shape");
    } catch (const JsonReadError& error) {
      QVERIFY2(!QByteArray(error.what()).contains(kSecret), error.what());
    }
  }
};

QTEST_GUILESS_MAIN(TestSessionRecords)
#include "test_session_records.moc"
