// What a session records, end to end: the real program under a private X server, a profile asking for a screenshot
// a minute, real input through XTest. The service must hold the screenshots and the activity windows, and a window's
// counts must be the input that was made during it.
#include "desktop_run.h"
#include "dev_service.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vantrel;
using namespace vantrel::test;

namespace {

QByteArray fetch(const QString& url) {
  QNetworkAccessManager network;
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return reply->isFinished() ? reply->readAll() : QByteArray();
}

}  // namespace

class TestRecordedSession : public DesktopSuite {
  Q_OBJECT

 private slots:
  void aMinuteOfWorkIsRecordedAsItWasDone() {
    DevService& service = stage().service;
    QVERIFY(service.setProfileFields({{"screenshotsPerTenMinutes", 10}, {"screenshotIntervalMinutes", 1}}));
    QTemporaryDir home;
    DesktopProgram program(stage(), home.path());
    DesktopWindow window(stage());
    QVERIFY2(window.find(), "the window never showed");
    QVERIFY(onboardAndStartTracking(stage(), window));
    QCOMPARE(service.activityWindows().size(), 1);

    QVERIFY(workAMinute(stage(), window));
    const QList<QJsonObject> windows = service.activityWindows();
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows[1]["windowStart"], windows[0]["windowEnd"]);
    QVERIFY2(differenceFromAMinuteOfWork(windows[1]).isEmpty(), qPrintable(differenceFromAMinuteOfWork(windows[1])));
    const int total = 15 + windows[1]["mouseMovements"].toInt();  // the minute's presses, clicks and notches
    QCOMPARE(windows[1]["activityPercent"].toInt(), qRound(total / 6.0));

    // Each screenshot is a real PNG of the screen. Once the service has one, only the latest stays in the user's
    // Documents folder, for the preview.
    const QJsonArray timeLogs = service.timeLogs();
    QCOMPARE(timeLogs.size(), 1);
    const QJsonObject timeLog = timeLogs.first().toObject();
    QCOMPARE(timeLog["screenshots"].toArray().size(), 2);
    QCOMPARE(timeLog["activities"].toArray().size(), 2);
    const QStringList files =
        QDir(home.filePath(QStringLiteral("Documents/screenshots"))).entryList({"screenshot_*_mon0.png"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QImage shot(home.filePath(QStringLiteral("Documents/screenshots/") + files.first()));
    QCOMPARE(shot.size(), QSize(1280, 800));

    // The service's overview page shows them.
    const QByteArray overview = fetch(service.origin() + QStringLiteral("/"));
    QCOMPARE(overview.count("<img"), 2);

    QVERIFY(window.click(control::kStop, control::kButton));
    QVERIFY(QTest::qWaitFor([&] { return service.journal("/api/v1/me/tracking/stop").size() == 1; }, 15000));
  }
};

QTEST_MAIN(TestRecordedSession)
#include "test_recorded_session.moc"
