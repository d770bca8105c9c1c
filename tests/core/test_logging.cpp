#include "log_capture.h"
#include "logger.h"
#include "masking.h"
#include "state_holder.h"

#include <QSignalSpy>
#include <QTest>

using vantrel::Masking;

class TestLogging : public QObject {
  Q_OBJECT

 private slots:
  void recordsReachCaptureSinks() {
    vantrel::test::LogCapture capture;
    vantrel::log("StorageService", "deleted corrupt prefs file: /x");
    vantrel::log("", "startup step \"window init\" failed: boom", "boom", "    at here");
    QCOMPARE(capture.count("deleted corrupt prefs file: "), 1);
    QCOMPARE(capture.records().at(0).tag, QStringLiteral("StorageService"));
    QCOMPARE(capture.records().at(1).text(), QStringLiteral("startup step \"window init\" failed: boom\n    at here"));
  }

  void maskingHidesSecretsAtEveryDepth() {
    const QString body = R"({"data":{"accessToken":"tok-A","user":{"refreshToken":"tok-R"}},)"
                         R"("list":[{"deviceCode":"dev-C"}],"message":"kept"})";
    const QString masked = Masking::membersInText(body, {"accessToken", "refreshToken", "deviceCode"});
    for (const char* secret : {"tok-A", "tok-R", "dev-C"}) QVERIFY2(!masked.contains(secret), qPrintable(masked));
    QVERIFY(masked.contains("kept"));
    QVERIFY(!Masking::secret("tok-A").contains("tok"));
  }

  void stateHolderNotifiesOnStateAndError() {
    vantrel::StateHolder holder;
    QSignalSpy changed(&holder, &vantrel::StateHolder::changed);
    QCOMPARE(holder.state(), vantrel::ViewState::Idle);
    QCOMPARE(holder.errorMessage(), QStringLiteral("Unknown Error"));
    holder.setState(vantrel::ViewState::Busy);
    holder.setError("Could not load your profile");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(holder.state(), vantrel::ViewState::Error);
    QCOMPARE(holder.errorMessage(), QStringLiteral("Could not load your profile"));
  }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "test_logging.moc"
