#include "absent_proxy.h"
#include "app_fixture.h"
#include "await_task.h"
#include "kolkata_time_zone.h"
#include "log_capture.h"
#include "retries_on_virtual_time.h"
#include "service_paths.h"
#include "shared_dev_service.h"
#include "tracking/session_texts.h"
#include "tracking/tracker_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kWebsite = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");
// Requests the outbox sends on its own (a stop, a submission) come within it.
constexpr int kWait = 10000;

Project namedProject(const QString& id, const QString& name) {
  Project project;
  project.id = id;
  project.name = name;
  return project;
}

}  // namespace

// The controller against the local service, on virtual time: every second of a session is an advance().
class TestTrackerProvider : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<AppFixture> m_app;

  TrackerProvider& tracker() { return m_app->context.tracker; }
  AssignedProjects& projects() { return m_app->context.projects; }
  SessionSampler& sampler() { return m_app->context.sampler; }
  UnendedSession& unended() { return m_app->context.unended; }
  SamplingOutbox& outbox() { return m_app->context.outbox; }

  void initTest() override {
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.origin = service().origin(), .store = true});
    m_app->signIn(service().issueAccessToken());
  }
  void cleanupTest() override { m_app.reset(); }

  // Loads the service's projects and picks the first (Website Redesign).
  void selectFirstProject() {
    awaitTask(projects().fetch());
    QVERIFY(!projects().isEmpty());
    projects().select(projects().projects().first());
  }

  void startSession() {
    selectFirstProject();
    awaitTask(tracker().start());
    QCOMPARE(tracker().status(), TimerStatus::active);
  }

  std::optional<QJsonObject> storedLiveSession() {
    const auto text = m_app->storage.getString(QStringLiteral("live_session"));
    if (!text) return std::nullopt;
    return QJsonDocument::fromJson(text->toUtf8()).object();
  }

  // Moves virtual time on a second at a time, each request in flight (real HTTP) answered first: a long step taken at
  // once would run out the time-outs of requests that merely had no moment to be answered.
  void advanceAnswered(std::chrono::seconds by) {
    for (auto step = 0s; step < by; step += 1s) {
      QVERIFY(m_app->time.waitUntilAnswered());
      m_app->time.advance(1s);
    }
  }

  // The service's only time log.
  QJsonObject onlyTimeLog() {
    const QJsonArray logs = service().timeLogs();
    return logs.size() == 1 ? logs.first().toObject() : QJsonObject();
  }

 private slots:
  void aWholeDayAsTheServiceSeesIt() {
    startSession();
    const std::optional<QString> timeLogId = tracker().timeLogId();
    QVERIFY(timeLogId);
    QCOMPARE(tracker().statusLine(), SessionTexts::startedAt(*tracker().startedAt()));

    advanceAnswered(65s);
    QCOMPARE(tracker().elapsedText(), QStringLiteral("00:01:05"));
    awaitTask(tracker().pause());
    QCOMPARE(tracker().status(), TimerStatus::paused);
    QCOMPARE(tracker().statusLine(), QStringLiteral("Timer paused"));
    advanceAnswered(30min);  // a break is not tracked time
    QCOMPARE(tracker().elapsedText(), QStringLiteral("00:01:05"));
    QCOMPARE(tracker().todayText(), QStringLiteral("0h 01m"));

    awaitTask(tracker().resume());
    advanceAnswered(10s);
    awaitTask(tracker().end());
    QCOMPARE(tracker().status(), TimerStatus::completed);
    QCOMPARE(tracker().lastSessionDuration(), 75s);
    QCOMPARE(tracker().lastSessionText(), QStringLiteral("0h 01m"));
    QCOMPARE(tracker().todayCompleted(), 75s);
    QCOMPARE(tracker().elapsedText(), QStringLiteral("00:00:00"));
    QVERIFY(!storedLiveSession());

    awaitTask(tracker().submitTimesheet());
    QCOMPARE(tracker().status(), TimerStatus::idle);
    QVERIFY(!tracker().timeLogId());
    QCOMPARE(tracker().todayText(), QStringLiteral("0h 01m"));  // today keeps what was ended

    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), QStringList({"start", "pause", "resume", "stop", "submit"}),
                              kWait);
    const QJsonArray journal = service().journal();
    // Every one of them declares JSON, those without a body too.
    for (const QJsonValue& entry : journal) {
      const QJsonObject headers = entry.toObject()["headers"].toObject();
      QCOMPARE(headers["accept"].toString(), QStringLiteral("application/json"));
      QCOMPARE(headers["content-type"].toString(), QStringLiteral("application/json"));
    }
    const QJsonArray submitted = service().journal(kSubmit);
    QCOMPARE(submitted.first().toObject()["body"].toObject()["json"].toObject()["timeLogId"].toString(), *timeLogId);
    QCOMPARE(onlyTimeLog()["status"].toString(), QStringLiteral("submitted"));
  }

  void reopeningAnEndedSessionCountsItsTimeOnce() {
    startSession();
    m_app->time.advance(30min);
    awaitTask(tracker().end());
    const auto startedAt = tracker().lastSessionStartedAt();
    QCOMPARE(tracker().todayCompleted(), 30min);

    awaitTask(tracker().resumeAfterDayComplete());
    QCOMPARE(tracker().status(), TimerStatus::active);
    QCOMPARE(tracker().startedAt(), startedAt);
    QCOMPARE(tracker().elapsedText(), QStringLiteral("00:30:00"));
    QCOMPARE(tracker().todayText(), QStringLiteral("0h 30m"));
    m_app->time.advance(10min);
    awaitTask(tracker().end());

    QCOMPARE(tracker().todayCompleted(), 40min);
    QCOMPARE(tracker().lastSessionDuration(), 40min);
    // Reopening is local: the service saw one start. The first stop may still have waited when the session went on:
    // it then went with the second.
    QTRY_VERIFY_WITH_TIMEOUT(!outbox().isSending() && service().sessionCalls().last() == u"stop", kWait);
    QCOMPARE(service().sessionCalls().count(QStringLiteral("start")), 1);
  }

  void theLiveRecordFollowsTheSession() {
    startSession();
    QCOMPARE(storedLiveSession()->value("elapsedSeconds").toInt(), 0);
    QCOMPARE(storedLiveSession()->value("projectId").toString(), kWebsite);
    QCOMPARE(storedLiveSession()->value("timeLogId").toString(), *tracker().timeLogId());
    m_app->time.advance(4s);
    QCOMPARE(storedLiveSession()->value("elapsedSeconds").toInt(), 0);
    m_app->time.advance(1s);
    QTRY_COMPARE(storedLiveSession()->value("elapsedSeconds").toInt(), 5);
    m_app->time.advance(2s);
    awaitTask(tracker().pause());
    QTRY_COMPARE(storedLiveSession()->value("elapsedSeconds").toInt(), 7);
    m_app->time.advance(1h);
    QVERIFY(!tracker().isTicking());
    awaitTask(tracker().resume());
    m_app->time.advance(3s);
    QTRY_COMPARE(storedLiveSession()->value("elapsedSeconds").toInt(), 10);
    awaitTask(tracker().end());
    QTRY_VERIFY(!storedLiveSession());
  }

  void aWallClockJumpIsNotTrackedTime() {
    startSession();
    m_app->time.advance(10s);
    m_app->time.setNow(m_app->time.now().addSecs(-3600));
    m_app->time.advance(5s);
    QCOMPARE(tracker().elapsedText(), QStringLiteral("00:00:15"));
    m_app->time.setNow(m_app->time.now().addSecs(2 * 3600));
    awaitTask(tracker().end());
    QCOMPARE(tracker().lastSessionDuration(), 15s);
  }

  void startAnswers_data() {
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<bool>("hasTimeLogId");
    QTest::addColumn<QDateTime>("startedAt");  // invalid: the moment of the start
    const QDateTime nineOFive(QDate(2026, 3, 2), QTime(9, 5), Qt::LocalTime);
    const QString utcForm = nineOFive.toUTC().toString(Qt::ISODateWithMs);
    QTest::newRow("no timeLog") << QJsonObject{{"message", "Started"}} << false << QDateTime();
    QTest::newRow("null timeLog") << QJsonObject{{"timeLog", QJsonValue::Null}} << false << QDateTime();
    QTest::newRow("timeLog without startedAt")
        << QJsonObject{{"timeLog", QJsonObject{{"id", "7a0f1a52-3d7e-4f38-9a61-2c4d8e9f1a07"}}}} << true << QDateTime();
    QTest::newRow("UTC startedAt shown in local time")
        << QJsonObject{{"timeLog", QJsonObject{{"id", "7a0f1a52-3d7e-4f38-9a61-2c4d8e9f1a07"}, {"startedAt", utcForm}}}}
        << true << nineOFive;
  }

  void startAnswers() {
    QFETCH(QJsonObject, data);
    QFETCH(bool, hasTimeLogId);
    QFETCH(QDateTime, startedAt);
    DevService::Answer answer;
    answer.status = 201;
    answer.body = QJsonObject{{"success", true}, {"data", data}};
    QVERIFY(service().script(kStart, answer));
    const QDateTime before = m_app->time.now();

    startSession();
    QCOMPARE(tracker().timeLogId().has_value(), hasTimeLogId);
    const QDateTime expected = startedAt.isValid() ? startedAt : before;
    QCOMPARE(tracker().startedAt()->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    QCOMPARE(tracker().startedAt()->timeSpec(), Qt::LocalTime);
    QCOMPARE(tracker().statusLine(), SessionTexts::startedAt(expected));
  }

  void startRefusals_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("unendedId");  // empty: an ordinary failure
    QTest::newRow("open timer named in upper case")
        << 409 << "You already have an active timer (7A0F1A52-3D7E-4F38-9A61-2C4D8E9F1A07)"
        << "7a0f1a52-3d7e-4f38-9a61-2c4d8e9f1a07";
    QTest::newRow("open timer without an id") << 409 << "You already have a running timer"
                                              << "unknown";
    QTest::newRow("timer but not already have") << 409 << "Timer service unavailable"
                                                << "";
    QTest::newRow("server error") << 500 << "Database down"
                                  << "";
  }

  void startRefusals() {
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, unendedId);
    QVERIFY(service().failNext(kStart, status, message));
    LogCapture logs;

    selectFirstProject();
    awaitTask(tracker().start());

    QCOMPARE(tracker().status(), TimerStatus::idle);
    QVERIFY(!tracker().isStarting());
    QCOMPARE(logs.count("start tracking failed: "), 1);
    QVERIFY(logs.mentions(message));
    QCOMPARE(unended().isOffered(), !unendedId.isEmpty());
    if (unendedId.isEmpty()) {
      QCOMPARE(tracker().state(), ViewState::Error);
      QCOMPARE(tracker().errorMessage(), QStringLiteral("Could not start tracking"));
    } else {
      QCOMPARE(unended().timeLogId(), std::optional(unendedId));
      QCOMPARE(tracker().state(), ViewState::Idle);
    }
  }

  void startNeedsAProjectWithAnId_data() {
    QTest::addColumn<std::optional<Project>>("selected");
    QTest::newRow("none selected") << std::optional<Project>();
    QTest::newRow("no id") << std::optional(Project{});
    QTest::newRow("empty id") << std::optional(namedProject(QString(), "Nameless"));
  }

  void startNeedsAProjectWithAnId() {
    QFETCH(std::optional<Project>, selected);
    if (selected) projects().select(*selected);
    awaitTask(tracker().start());
    QCOMPARE(tracker().errorMessage(), QStringLiteral("Select a project before you start tracking"));
    QCOMPARE(tracker().status(), TimerStatus::idle);
    QVERIFY(service().journal(kStart).isEmpty());
  }

  void aFailedPauseOrResumeIsOnlyLogged() {
    QVERIFY(service().failNext(kPause, 500, "pause broke"));
    QVERIFY(service().failNext(kResume, 500, "resume broke"));
    LogCapture logs;
    startSession();

    awaitTask(tracker().pause());
    QCOMPARE(tracker().status(), TimerStatus::paused);
    awaitTask(tracker().resume());
    QCOMPARE(tracker().status(), TimerStatus::active);

    QCOMPARE(logs.count("pause tracking failed: "), 1);
    QCOMPARE(logs.count("resume tracking failed: "), 1);
    QCOMPARE(tracker().state(), ViewState::Idle);
  }

  // A stop the service never took leaves its time log counting, and a submission before it would be refused: both
  // wait, the screen says so, and they go in order once the service answers.
  void aFailedStopAndItsSubmitGoAgainInOrder() {
    DevService::Answer down;
    down.status = 500;
    QVERIFY(service().script(kStop, down, 100));
    startSession();
    const auto timeLogId = tracker().timeLogId();
    awaitTask(tracker().end());
    QCOMPARE(tracker().status(), TimerStatus::completed);
    QTRY_COMPARE_WITH_TIMEOUT(outbox().holdup(),
                              std::optional(QStringLiteral("Vantrel answered with an error, trying again")), kWait);
    QCOMPARE(SessionTexts::waiting(outbox().waitingSamples(), outbox().waitingStops(), outbox().waitingSubmissions(),
                                   outbox().holdup()),
             std::optional(
                 QStringLiteral("Ending your session on Vantrel waits: Vantrel answered with an error, trying again")));
    awaitTask(tracker().submitTimesheet());
    QCOMPARE(tracker().status(), TimerStatus::idle);
    QTRY_VERIFY_WITH_TIMEOUT(!outbox().isSending() && outbox().waitingSubmissions() == 1, kWait);
    // The submission waits behind its stop: sent first, the service would refuse it for a time log still counting.
    QVERIFY(service().journal(kSubmit).isEmpty());
    QCOMPARE(onlyTimeLog()["status"].toString(), QStringLiteral("active"));

    // The service is back: with no session ticking, the outbox tries again on its own a while later.
    QVERIFY(service().clearScripts());
    m_app->time.advance(SamplingOutbox::kRetryAfter);
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls().last(), QStringLiteral("submit"), kWait);
    QCOMPARE(service().sessionCalls().mid(service().sessionCalls().size() - 2), QStringList({"stop", "submit"}));
    QTRY_VERIFY_WITH_TIMEOUT(!outbox().isSending(), kWait);
    QCOMPARE(outbox().waitingStops() + outbox().waitingSubmissions(), 0);
    QVERIFY(!outbox().holdup());
    const QJsonArray submitted = service().journal(kSubmit);
    QCOMPARE(submitted.first().toObject()["body"].toObject()["json"].toObject()["timeLogId"].toString(), *timeLogId);
    QCOMPARE(onlyTimeLog()["status"].toString(), QStringLiteral("submitted"));
  }

  // With no session ticking, a stop the service failed goes again on its own a while later; one refused for the
  // sign-in waits for the next sign-in instead of knocking every few seconds.
  void aFailedStopGoesAgainByItself_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("goesAgain");
    QTest::newRow("the service failing") << 503 << true;
    QTest::newRow("the sign-in refused") << 401 << false;
  }

  void aFailedStopGoesAgainByItself() {
    QFETCH(int, status);
    QFETCH(bool, goesAgain);
    startSession();
    QVERIFY(service().failNext(kStop, status, QStringLiteral("Scripted failure"), 100));
    awaitTask(tracker().end());
    QTRY_VERIFY_WITH_TIMEOUT(outbox().holdup() && !outbox().isSending(), kWait);
    const qsizetype stopsSent = service().journal(kStop).size();
    QVERIFY(service().clearScripts());

    m_app->time.advance(SamplingOutbox::kRetryAfter);
    QTRY_VERIFY_WITH_TIMEOUT(!outbox().isSending(), kWait);
    QCOMPARE(outbox().waitingStops(), goesAgain ? 0 : 1);
    QCOMPARE(service().journal(kStop).size() > stopsSent, goesAgain);
  }

  // What holds an unsent stop back is told as it is: an answer with an error, no answer at all, or a proxy that
  // cannot be reached, named.
  void aStopHeldBackSaysWhy_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("holdup");
    QTest::newRow("the service answers 503") << "503"
                                             << "Vantrel answered with an error, trying again";
    QTest::newRow("the connection drops") << "drop"
                                          << "Vantrel can't be reached";
    QTest::newRow("the proxy is not there") << "proxy"
                                            << "The proxy %1 can't be reached";
  }

  void aStopHeldBackSaysWhy() {
    QFETCH(QString, way);
    QFETCH(QString, holdup);
    startSession();
    std::optional<AbsentProxy> proxy;
    RetriesOnVirtualTime retries(m_app->time);
    if (way == u"503") {
      QVERIFY(service().failNext(kStop, 503, QStringLiteral("Scripted failure"), 100));
    } else if (way == u"drop") {
      DevService::Answer drop;
      drop.drop = true;
      QVERIFY(service().script(kStop, drop, 100));
    } else {
      holdup = holdup.arg(proxy.emplace().address());
    }

    awaitTask(tracker().end());
    QTRY_COMPARE_WITH_TIMEOUT(outbox().holdup(), std::optional(holdup), kWait);
  }

  void aPauseWhileTheStartFinishesLeavesNoTickerRunning() {
    QVERIFY(service().delayNext(kProfile, 400ms));
    selectFirstProject();
    auto starting = tracker().start();
    QTRY_COMPARE(tracker().status(), TimerStatus::active);
    QVERIFY(tracker().isStarting());
    awaitTask(tracker().pause());
    awaitTask(std::move(starting));

    QCOMPARE(tracker().status(), TimerStatus::paused);
    QVERIFY(!tracker().isTicking());
    m_app->time.advance(1min);
    QCOMPARE(tracker().elapsedText(), QStringLiteral("00:00:00"));
  }

  void aSecondTapOnStartOpensNoSecondTimeLog() {
    selectFirstProject();
    auto first = tracker().start();
    auto second = tracker().start();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QCOMPARE(service().journal(kStart).size(), 1);
    QCOMPARE(tracker().status(), TimerStatus::active);
  }

  void searchRules_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"Website Redesign", "Mobile App", "Appstore Listing", "", "Internal Tools"};
    QTest::newRow("empty") << "" << all;
    QTest::newRow("only spaces") << "   " << all;
    QTest::newRow("case ignored both ways") << "aPP" << QStringList{"Mobile App", "Appstore Listing"};
    QTest::newRow("a leading space is looked for") << " app" << QStringList{"Mobile App"};
    QTest::newRow("inner text") << "tool" << QStringList{"Internal Tools"};
    QTest::newRow("no match") << "zzz" << QStringList{};
  }

  void searchRules() {
    QFETCH(QString, query);
    QFETCH(QStringList, shown);
    QVERIFY(service().setProjects(QJsonArray{
        QJsonObject{{"id", "1"}, {"name", "Website Redesign"}}, QJsonObject{{"id", "2"}, {"name", "Mobile App"}},
        QJsonObject{{"id", "3"}, {"name", "Appstore Listing"}}, QJsonObject{{"id", "4"}},  // no name: matches no search
        QJsonObject{{"id", "5"}, {"name", "Internal Tools"}}}));
    awaitTask(projects().fetch());
    QStringList names;
    for (const Project& project : AssignedProjects::matching(projects().projects(), query)) {
      names << project.name.value_or(QString());
    }
    QCOMPARE(names, shown);
  }

  void anEmptyListReplacesTheCacheAndTheSelection() {
    selectFirstProject();
    QVERIFY(service().setProjects(QJsonArray{}));
    awaitTask(projects().fetch());
    QVERIFY(projects().isEmpty());
    QVERIFY(!projects().loadError());
    QVERIFY(!projects().selected());
    QCOMPARE(m_app->storage.getString(QStringLiteral("cached_projects")), std::optional(QStringLiteral("[]")));
  }

  void theSelectionStaysWhileItsProjectIsAssigned() {
    // Chosen under an older name: the object the user chose stays, not the service's new one.
    projects().select(namedProject(kWebsite, "Old name"));
    awaitTask(projects().fetch());
    QCOMPARE(projects().selected()->name, std::optional(QStringLiteral("Old name")));

    projects().select(namedProject("gone", "Unassigned meanwhile"));
    awaitTask(projects().fetch());
    QVERIFY(!projects().selected());
  }

  // How the list comes when the service cannot give it: the cache, else the message over the list as it was.
  void aFailedOrOfflineFetchFallsBackToTheCache_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("cached");
    QTest::newRow("service fails, cache") << false << true;
    QTest::newRow("service fails, no cache") << false << false;
    QTest::newRow("offline, cache") << true << true;
    QTest::newRow("offline, no cache") << true << false;
  }

  void aFailedOrOfflineFetchFallsBackToTheCache() {
    QFETCH(bool, offline);
    QFETCH(bool, cached);
    QVERIFY(service().setProjects(QJsonArray{QJsonObject{{"id", "1"}, {"name", "Shown before"}}}));
    awaitTask(projects().fetch());
    projects().select(projects().projects().first());
    if (!cached) awaitTask(m_app->storage.remove(QStringLiteral("cached_projects")));
    QVERIFY(service().setProjects(QJsonArray{QJsonObject{{"id", "1"}, {"name", "Renamed"}}}));
    if (offline)
      m_app->reachability.kinds = {ConnectionKind::none};
    else
      QVERIFY(service().failNext(kProjects, 500, "Projects down"));
    LogCapture logs;

    awaitTask(projects().fetch());

    QCOMPARE(logs.count("fetchProjects failed: "), offline ? 0 : 1);
    QVERIFY(!projects().isLoading());
    QVERIFY(projects().isLoaded());
    QCOMPARE(projects().selected()->id, std::optional(QStringLiteral("1")));
    if (cached) {
      QVERIFY(!projects().loadError());
      QCOMPARE(projects().projects().size(), 1);
      QCOMPARE(projects().projects().first().name, std::optional(QStringLiteral("Shown before")));
    } else {
      QCOMPARE(projects().loadError(), std::optional(QStringLiteral("Could not load projects")));
      // Offline the list is what the cache gave (nothing); after a failure the list shown before stays.
      QCOMPARE(projects().projects().size(), offline ? 0 : 1);
    }
  }

  // A start refused for an open time log, with the project chosen before a restart no longer selected (the list the
  // service gives no longer holds the stand-in the user picked).
  void refuseAStartForAnOpenTimeLog(const QString& message) {
    QVERIFY(service().failNext(kStart, 409, message));
    projects().select(namedProject("stand-in", "Stand-in"));
    awaitTask(tracker().start());
    QVERIFY(unended().isOffered());
    awaitTask(projects().fetch());
    QVERIFY(!projects().selected());
  }

  // The live record a session leaves when the app is killed an hour after its start at eight on Website Redesign;
  // a session kept offline has no time log.
  void keepLiveRecord(const std::optional<QString>& timeLogId) {
    const QDateTime eight(QDate(2026, 3, 2), QTime(8, 0), Qt::LocalTime);
    m_app->keepLiveSession({.timeLogId = timeLogId,
                            .projectId = kWebsite,
                            .projectName = QStringLiteral("Website Redesign"),
                            .startedAt = eight,
                            .elapsedSeconds = 3600,
                            .savedAt = eight.addSecs(3600)});
  }

  void aSessionLeftOpenIsOfferedAtOnce_data() {
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("timeLogId");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a session on the service") << true << "c0ffee00-0000-4000-8000-000000000001" << true;
    QTest::newRow("a session kept offline: its record is the replay's") << true << QString() << false;
    QTest::newRow("no record") << false << QString() << false;
  }

  void aSessionLeftOpenIsOfferedAtOnce() {
    QFETCH(bool, recorded);
    QFETCH(QString, timeLogId);
    QFETCH(bool, offered);
    if (recorded) keepLiveRecord(timeLogId.isEmpty() ? std::nullopt : std::optional(timeLogId));

    tracker().offerLeftSession();

    QCOMPARE(unended().isOffered(), offered);
    QCOMPARE(tracker().status(), TimerStatus::idle);
    if (offered) {
      QCOMPARE(unended().timeLogId(), std::optional(timeLogId));
      QVERIFY(unended().foundAtStart());
      QCOMPARE(unended().record()->projectName, std::optional(QStringLiteral("Website Redesign")));
    }
    // Offering asks the service nothing: the answer is the user's.
    QCOMPARE(service().sessionCalls(), QStringList());
  }

  void answeringASessionLeftOpen_data() {
    QTest::addColumn<bool>("resume");
    QTest::addColumn<TimerStatus>("status");
    QTest::addColumn<QString>("todayText");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("recordKept");
    QTest::newRow("resume: it runs on from its hour")
        << true << TimerStatus::active << "1h 00m" << QStringList{"resume"} << true;
    // As if the user had pressed End in it: its hour is today's, its stop sent, its timesheet the user's to submit.
    QTest::newRow("end: it ends with its hour")
        << false << TimerStatus::completed << "1h 00m" << QStringList{"stop"} << false;
  }

  void answeringASessionLeftOpen() {
    QFETCH(bool, resume);
    QFETCH(TimerStatus, status);
    QFETCH(QString, todayText);
    QFETCH(QStringList, calls);
    QFETCH(bool, recordKept);
    keepLiveRecord(QStringLiteral("c0ffee00-0000-4000-8000-000000000001"));
    tracker().offerLeftSession();
    QVERIFY(unended().isOffered());

    awaitTask(resume ? tracker().resumeUnendedSession() : tracker().endUnendedSession());

    QCOMPARE(tracker().status(), status);
    QVERIFY(!unended().isOffered());
    QVERIFY(!unended().isBusy());
    QCOMPARE(tracker().timeLogId(), std::optional(QStringLiteral("c0ffee00-0000-4000-8000-000000000001")));
    QCOMPARE(tracker().sessionProject()->name, std::optional(QStringLiteral("Website Redesign")));
    QCOMPARE(tracker().todayText(), todayText);
    QCOMPARE(storedLiveSession().has_value(), recordKept);
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), calls, kWait);
    QCOMPARE(tracker().state(), ViewState::Idle);
  }

  // The record is its account's: another account signing in on this computer is offered nothing of it, and its
  // owner's next sign-in offers it again.
  void aSessionLeftOpenWaitsForItsOwnAccount() {
    const auto signIn = [this](const QString& token) { awaitTask(m_app->tokens.saveSignIn(token)); };
    const QString owner = service().issueAccessToken();
    signIn(owner);
    keepLiveRecord(QStringLiteral("c0ffee00-0000-4000-8000-000000000001"));

    signIn(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
           QString::fromLatin1(QByteArray(R"({"exp":4102444800,"sub":"someone-else"})")
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".c2lnbmF0dXJl"));
    tracker().offerLeftSession();
    QVERIFY(!unended().isOffered());

    signIn(owner);
    tracker().offerLeftSession();
    QVERIFY(unended().isOffered());
    QCOMPARE(unended().timeLogId(), std::optional(QStringLiteral("c0ffee00-0000-4000-8000-000000000001")));
  }

  void resumingAnUnendedSession_data() {
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("liveRecord");
    QTest::addColumn<QString>("timeLogId");
    // Whether the live record's figures (an hour from eight, its project) are taken over.
    QTest::addColumn<bool>("takesRecord");
    QTest::newRow("the refusal names the record's time log")
        << "You already have an active timer: C0FFEE00-0000-4000-8000-000000000001" << true
        << "c0ffee00-0000-4000-8000-000000000001" << true;
    QTest::newRow("the refusal names another time log: the record's figures would misfile")
        << "You already have an active timer: 7A0F1A52-3D7E-4F38-9A61-2C4D8E9F1A07" << true
        << "7a0f1a52-3d7e-4f38-9a61-2c4d8e9f1a07" << false;
    QTest::newRow("no id in the refusal: the record's")
        << "You already have an active timer" << true << "c0ffee00-0000-4000-8000-000000000001" << true;
    QTest::newRow("no live record") << "You already have an active timer: 7a0f1a52-3d7e-4f38-9a61-2c4d8e9f1a07" << false
                                    << "7a0f1a52-3d7e-4f38-9a61-2c4d8e9f1a07" << false;
  }

  void resumingAnUnendedSession() {
    QFETCH(QString, refusal);
    QFETCH(bool, liveRecord);
    QFETCH(QString, timeLogId);
    QFETCH(bool, takesRecord);
    const QDateTime eight(QDate(2026, 3, 2), QTime(8, 0), Qt::LocalTime);
    if (liveRecord) keepLiveRecord(QStringLiteral("c0ffee00-0000-4000-8000-000000000001"));
    refuseAStartForAnOpenTimeLog(refusal);
    LogCapture logs;

    awaitTask(tracker().resumeUnendedSession());

    QCOMPARE(tracker().status(), TimerStatus::active);
    QVERIFY(!unended().isOffered());
    QVERIFY(!unended().isBusy());
    QVERIFY(!unended().timeLogId());
    QCOMPARE(tracker().timeLogId(), std::optional(timeLogId));
    const QString clock = takesRecord ? QStringLiteral("01:00:00") : QStringLiteral("00:00:00");
    QCOMPARE(tracker().elapsedText(), clock);
    QCOMPARE(*tracker().startedAt(), takesRecord ? eight : m_app->time.now());
    // The session's own project, not the picker's (which the new list emptied); the picker names it from now on.
    const std::optional<QString> project = tracker().sessionProject() ? tracker().sessionProject()->name : std::nullopt;
    QCOMPARE(project, takesRecord ? std::optional(QStringLiteral("Website Redesign")) : std::nullopt);
    const std::optional<QString> picked = projects().selected() ? projects().selected()->name : std::nullopt;
    QCOMPARE(picked, project);
    m_app->time.advance(5s);
    QCOMPARE(tracker().elapsedText(), clock.left(6) + "05");
    QVERIFY(tracker().isTicking());
    // The service had no open time log to resume: the refusal was scripted.
    QCOMPARE(logs.count("resuming unended session failed: "), 1);
    QCOMPARE(service().sessionCalls(), QStringList({"start", "resume"}));
  }

  void endingAnUnendedSessionStartsAfresh() {
    selectFirstProject();
    QVERIFY(service().failNext(kStart, 409, "You already have an active timer"));
    awaitTask(tracker().start());
    QVERIFY(unended().isOffered());

    awaitTask(tracker().endUnendedAndStartNew());

    QCOMPARE(tracker().status(), TimerStatus::active);
    QVERIFY(!unended().isOffered());
    QCOMPARE(service().sessionCalls(), QStringList({"start", "stop", "start"}));
  }

  void endingAnUnendedSessionNeedsAProjectToStartAgain() {
    refuseAStartForAnOpenTimeLog("You already have an active timer");
    awaitTask(tracker().endUnendedAndStartNew());
    QCOMPARE(tracker().status(), TimerStatus::idle);
    QCOMPARE(tracker().errorMessage(), QStringLiteral("Select a project before you start tracking"));
    QCOMPARE(service().sessionCalls(), QStringList({"start", "stop"}));
  }

  void closingTheBannerForgetsTheOpenTimeLog() {
    refuseAStartForAnOpenTimeLog("You already have an active timer");
    unended().dismiss();
    QVERIFY(!unended().isOffered());
    QVERIFY(!unended().timeLogId());
    QCOMPARE(tracker().status(), TimerStatus::idle);
  }

  void theScreenshotIntervalFollowsTheProfile_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<int>("seconds");
    QTest::newRow("four per ten minutes") << QJsonObject{{"screenshotsPerTenMinutes", 4}} << 150;
    QTest::newRow("seven: rounded") << QJsonObject{{"screenshotsPerTenMinutes", 7}} << 86;
    QTest::newRow("minutes when no rate")
        << QJsonObject{{"screenshotsPerTenMinutes", 0}, {"screenshotIntervalMinutes", 5}} << 300;
    QTest::newRow("absurd rate: the floor") << QJsonObject{{"screenshotsPerTenMinutes", 5000}} << 60;
    QTest::newRow("a day at most") << QJsonObject{{"screenshotsPerTenMinutes", QJsonValue::Null},
                                                  {"screenshotIntervalMinutes", 1e15}}
                                   << 86400;
    QTest::newRow("neither: unchanged") << QJsonObject{{"screenshotsPerTenMinutes", QJsonValue::Null},
                                                       {"screenshotIntervalMinutes", QJsonValue::Null}}
                                        << 600;
    QTest::newRow("wrong type: unchanged") << QJsonObject{{"screenshotsPerTenMinutes", "often"}} << 600;
  }

  void theScreenshotIntervalFollowsTheProfile() {
    QFETCH(QJsonObject, profile);
    QFETCH(int, seconds);
    QVERIFY(service().setProfileFields(profile));
    LogCapture logs;
    startSession();
    QCOMPARE(sampler().interval(), std::chrono::seconds(seconds));
    const bool unreadable = QByteArray(QTest::currentDataTag()) == "wrong type: unchanged";
    QCOMPARE(logs.count("refresh screenshot interval failed: "), unreadable ? 1 : 0);
  }
};

QTEST_MAIN(TestTrackerProvider)
#include "test_tracker_provider.moc"
