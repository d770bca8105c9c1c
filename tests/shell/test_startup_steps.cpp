#include "await_task.h"
#include "log_capture.h"
#include "recording_error_reporter.h"
#include "recording_window_control.h"
#include "shell/main_window_setup.h"
#include "shell/startup_step.h"

#include <QTest>

#include <stdexcept>

using vantrel::MainWindowSetup;
using vantrel::runStartupStep;
using vantrel::test::LogCapture;
using vantrel::test::RecordingErrorReporter;
using vantrel::test::RecordingWindowControl;

namespace {

QCoro::Task<> failingBody() {
  throw std::runtime_error("disk on fire");
  co_return;
}

QCoro::Task<> passingBody() {
  co_return;
}

}  // namespace

class TestStartupSteps : public QObject {
  Q_OBJECT

 private slots:
  void aFailingStepIsLoggedReportedAndStartUpGoesOn() {
    LogCapture logs;
    RecordingErrorReporter reports;

    vantrel::test::awaitTask(runStartupStep("storage init", failingBody));
    vantrel::test::awaitTask(runStartupStep("locator setup", passingBody));

    QCOMPARE(logs.records().size(), size_t(1));
    QCOMPARE(logs.records().front().message, QStringLiteral("startup step \"storage init\" failed: disk on fire"));
    QVERIFY(logs.records().front().tag.isEmpty());
    QVERIFY(!logs.records().front().trace.isEmpty());
    QCOMPARE(reports.errors, QStringList{"disk on fire"});
  }

  void windowSequence_data() {
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<QStringList>("restoring");
    QTest::newRow("normal") << false << false << false << QStringList{};
    QTest::newRow("full screen") << true << false << false << QStringList{"leaveFullScreen"};
    QTest::newRow("maximised and minimised") << false << true << true << QStringList{"unmaximize", "restore"};
  }

  void windowSequence() {
    QFETCH(bool, fullScreen);
    QFETCH(bool, maximized);
    QFETCH(bool, minimized);
    QFETCH(QStringList, restoring);
    RecordingWindowControl window;
    window.fullScreen = fullScreen;
    window.maximized = maximized;
    window.minimized = minimized;

    MainWindowSetup setup(window);
    vantrel::test::awaitTask(setup.run());

    const QStringList expected =
        QStringList{"initialize", "titleBar"} + restoring +
        QStringList{"size 360x600",  "center",       "min 360x600",    "max 360x600", "transparent",
                    "showInTaskbar", "notResizable", "notMaximizable", "show",        "focus"};
    QCOMPARE(window.calls, expected);
  }

  void aMissingWindowFailsTheWindowStepOnly() {
    LogCapture logs;
    RecordingErrorReporter reports;
    RecordingWindowControl window;
    window.missing = true;
    MainWindowSetup setup(window);

    vantrel::test::awaitTask(runStartupStep("window init", [&setup] { return setup.run(); }));

    QCOMPARE(logs.count("startup step \"window init\" failed: "), 1);
    QCOMPARE(window.calls, QStringList{"initialize"});
    QCOMPARE(reports.errors.size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestStartupSteps)
#include "test_startup_steps.moc"
