// The machine's sleep through a running session, in the real program under a private X server, with logind played by
// python3-dbusmock on a system bus of the test's own: the session paused on the service and on disk before the
// program lets the sleep go, and on waking the home screen saying so and offering Resume.
#include "close_request.h"
#include "desktop_run.h"
#include "mock_logind.h"
#include "private_bus.h"
#include "program_prefs.h"
#include "service_paths.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

const QStringList kHeld{QStringLiteral("Vantrel:sleep:delay")};
const QString kSleptTitle = QStringLiteral("Your computer slept for ");
constexpr int kWaitMs = 15000;

// When the program last wrote the running session's live record; none while it has none.
std::optional<QDateTime> recordSavedAt(const ProgramPrefs& prefs) {
  const std::optional<QJsonObject> file = prefs.read();
  const std::optional<QJsonObject> record = file ? ProgramPrefs::liveSession(*file) : std::nullopt;
  if (!record) return std::nullopt;
  // The local wall-clock form, as the test's own clock reads it.
  const QDateTime savedAt =
      QDateTime::fromString(record->value(QStringLiteral("savedAt")).toString(), Qt::ISODateWithMs);
  return savedAt.isValid() ? std::optional(savedAt) : std::nullopt;
}

// The slept notice's title, found by how it begins (the sleep's length ends it), once the window shows it; empty when
// it does not within `timeoutMs`.
QString sleptNotice(DesktopWindow& window, int timeoutMs) {
  AccessibleControl notice;
  const auto inTheTree = [&] {
    for (const AccessibleControl& control : window.tree().showing()) {
      if (control.name.startsWith(kSleptTitle)) {
        notice = control;
        return true;
      }
    }
    return false;
  };
  if (!QTest::qWaitFor(inTheTree, timeoutMs) || !window.shows(notice.name, notice.role, 5000)) return {};
  return notice.name;
}

}  // namespace

class TestSleepSession : public DesktopSuite {
  Q_OBJECT

 private slots:
  void aSessionIsPausedBeforeTheSleepAndResumedAfterIt() {
    // A bus of the test's own that the program and dbusmock take for the system bus.
    const PrivateBus systemBus;
    QVERIFY2(systemBus.isRunning(), "the test's system bus did not start");
    MockLogind logind(systemBus.address());
    QVERIFY2(logind.isRunning(), "dbusmock's logind did not start");
    QProcessEnvironment variables;
    variables.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus.address());

    QTemporaryDir home;
    DesktopProgram program(stage(), home.path(), {}, variables);
    CloseRequester closer(stage().x.display());
    DesktopWindow window(stage());
    QVERIFY2(window.find(), "the window never showed");
    QTRY_COMPARE_WITH_TIMEOUT(logind.inhibitors(), kHeld, kWaitMs);
    QVERIFY(walkThroughOnboarding(window));
    QVERIFY(pickFirstProject(window));
    QVERIFY(window.click(control::kStart, control::kButton));
    QVERIFY(stage().receivedTracking("start"));
    QVERIFY(window.shows(control::kPause, control::kButton));

    // The service takes a second over the pause, well within the program's own bound: the lock must outlast it.
    QVERIFY2(stage().service.delayNext(kPause, 1000ms), qPrintable(stage().service.errorString()));
    // Announced right after a running save (one in five whole seconds), the next is seconds off: a record saved after
    // the announcement is the pause's.
    const ProgramPrefs prefs(home.path());
    const std::optional<QDateTime> started = recordSavedAt(prefs);
    QVERIFY2(started, "no live record of the running session");
    QTRY_VERIFY_WITH_TIMEOUT(recordSavedAt(prefs) != started, 10000);
    const QDateTime announced = QDateTime::currentDateTime();
    QVERIFY(logind.emitPrepareForSleep(true));

    // At every look the lock is still held, or the pause was answered and is on disk: the lock is read first, so
    // what is read after it cannot be older than the release.
    bool heldWhilePausing = false;
    std::optional<QDateTime> paused;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
      const QStringList locks = logind.inhibitors();
      const QJsonArray pauses = stage().service.journal(kPause);
      const std::optional<QDateTime> savedAt = recordSavedAt(prefs);
      if (locks == kHeld) {
        heldWhilePausing = heldWhilePausing || !pauses.isEmpty();
        QThread::msleep(20);
        continue;
      }
      QVERIFY2(locks.isEmpty(), qPrintable(locks.join(u", ")));
      QVERIFY2(pauses.size() == 1 && pauses.first()[QStringLiteral("status")].toInt() == 200,
               "the lock was let go before the service answered the pause");
      QVERIFY2(savedAt && *savedAt >= announced, "the lock was let go before the pause was on disk");
      paused = savedAt;
      break;
    }
    QVERIFY2(paused, "the lock was never let go");
    QVERIFY2(heldWhilePausing, "the lock was never seen held while the service had the pause");

    QVERIFY(logind.emitPrepareForSleep(false));
    const QString notice = sleptNotice(window, kWaitMs);
    QVERIFY2(!notice.isEmpty(), qPrintable(window.tree().describe()));
    qInfo("on waking: \"%s\"", qPrintable(notice));
    QTRY_COMPARE_WITH_TIMEOUT(logind.inhibitors(), kHeld, kWaitMs);
    QCOMPARE(recordSavedAt(prefs), paused);  // nothing ran on while it slept

    QVERIFY(window.click(control::kResume, control::kButton));
    QVERIFY(stage().receivedTracking("resume"));
    QVERIFY(window.shows(control::kPause, control::kButton));
    QTRY_VERIFY_WITH_TIMEOUT(!window.tree().inViewNow(notice), kWaitMs);
    QCOMPARE(stage().service.sessionCalls(), QStringList({"start", "pause", "resume"}));

    QVERIFY(closer.requestClose(stage().x.waitForWindow(QStringLiteral("Vantrel Desktop"))));
    const std::optional<int> exitCode = program.waitForExit(kWaitMs);
    const QByteArray output = program.stop();
    QVERIFY2(exitCode, output.constData());
    QVERIFY2(*exitCode == 0, output.constData());
  }
};

QTEST_MAIN(TestSleepSession)
#include "test_sleep_session.moc"
