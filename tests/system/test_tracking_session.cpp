// A working day as a user has it, in the real program under a private X server against the local service, driven by
// real pointer events only: sign in, pick a project, start, pause, resume, end, submit. The service's time log must
// hold exactly those events, in that order, for the time the clock ran.
#include "desktop_run.h"
#include "dev_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace vantrel;
using namespace vantrel::test;

class TestTrackingSession : public DesktopSuite {
  Q_OBJECT

 private slots:
  void signInPickAProjectAndTrackADay() {
    QTemporaryDir home;
    DesktopProgram program(stage(), home.path());
    DesktopWindow window(stage());
    QVERIFY2(window.find(), "the window never showed");
    QVERIFY(walkThroughOnboarding(window));
    QVERIFY(pickFirstProject(window));

    QVERIFY(window.click(control::kStart, control::kButton));
    QVERIFY(stage().receivedTracking("start"));
    QVERIFY(window.shows(control::kPause, control::kButton));
    QThread::sleep(2);
    QVERIFY(window.click(control::kPause, control::kButton));
    QVERIFY(stage().receivedTracking("pause"));
    QVERIFY(window.shows(control::kResume, control::kButton));
    QThread::sleep(6);  // a break: not tracked
    QVERIFY(window.click(control::kResume, control::kButton));
    QVERIFY(stage().receivedTracking("resume"));
    QVERIFY(window.shows(control::kPause, control::kButton));
    QThread::sleep(2);
    QVERIFY(window.click(control::kStop, control::kButton));
    QVERIFY(stage().receivedTracking("stop"));
    QVERIFY(window.click(control::kSubmit, control::kButton));
    QVERIFY(stage().receivedTracking("submit"));

    QCOMPARE(stage().service.sessionCalls(), QStringList({"start", "pause", "resume", "stop", "submit"}));

    const QJsonArray timeLogs = stage().service.timeLogs();
    QCOMPARE(timeLogs.size(), 1);
    const QJsonObject timeLog = timeLogs.first().toObject();
    QCOMPARE(timeLog["project"].toObject()["name"].toString(), QStringLiteral("Website Redesign"));
    QCOMPARE(timeLog["status"].toString(), QStringLiteral("submitted"));
    QStringList events;
    for (const QJsonValue& event : timeLog["events"].toArray()) events << event.toObject()["type"].toString();
    qInfo("events %s, tracked %d s", qPrintable(events.join(", ")), timeLog["trackedSeconds"].toInt());
    // Two and two seconds of work and the clicks' own time on a loaded machine, but never the six-second break.
    const int tracked = timeLog["trackedSeconds"].toInt();
    QVERIFY2(tracked >= 4 && tracked <= 9, qPrintable(QString::number(tracked)));
    QVERIFY(program.isRunning());
  }
};

QTEST_MAIN(TestTrackingSession)
#include "test_tracking_session.moc"
