#include "recording_error_reporter.h"
#include "shell/framework_error_hook.h"

#include <QTest>

using vantrel::test::RecordingErrorReporter;

class TestFrameworkErrorHook : public QObject {
  Q_OBJECT

 private slots:
  void criticalMessagesAreReportedAndStillPrinted() {
    RecordingErrorReporter reports;
    vantrel::FrameworkErrorHook::install();
    vantrel::FrameworkErrorHook::install();  // a second install must not report twice

    QTest::ignoreMessage(QtCriticalMsg, "widget tree broken");
    qCritical("widget tree broken");
    qWarning("only a warning");

    QTRY_COMPARE(reports.errors, QStringList{"widget tree broken"});
    // A second report would have been posted together with the first.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(reports.errors.size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestFrameworkErrorHook)
#include "test_framework_error_hook.moc"
