#include "shell/service_origin.h"

#include <QTest>

using vantrel::ServiceOrigin;
using vantrel::ServiceOriginError;

namespace {

const QString kBuild = QStringLiteral("https://api.vantrel.com");

}  // namespace

class TestServiceOrigin : public QObject {
  Q_OBJECT

 private slots:
  // Only a service on this machine can be named at run time; an empty expectation means refused.
  void aRunTimeOriginMustBeOnThisMachine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");  // empty: not set
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing given") << QStringList{} << "" << kBuild;
    QTest::newRow("flag and value") << QStringList{"--service-origin", "http://127.0.0.1:40123"} << ""
                                    << "http://127.0.0.1:40123";
    QTest::newRow("flag=value") << QStringList{"--service-origin=http://localhost:8787/"} << ""
                                << "http://localhost:8787";
    QTest::newRow("IPv6 loopback") << QStringList{"--service-origin=http://[::1]:9000"} << ""
                                   << "http://[::1]:9000";
    QTest::newRow("anywhere in 127/8") << QStringList{"--service-origin=https://127.3.2.1"} << ""
                                       << "https://127.3.2.1";
    QTest::newRow("environment") << QStringList{} << "http://127.0.0.1:5000"
                                 << "http://127.0.0.1:5000";
    QTest::newRow("flag before environment")
        << QStringList{"--service-origin=http://127.0.0.1:1"} << "http://127.0.0.1:2"
        << "http://127.0.0.1:1";
    QTest::newRow("other arguments pass") << QStringList{"--verbose"} << "" << kBuild;

    QTest::newRow("another host") << QStringList{"--service-origin=https://api.example.com"} << ""
                                  << "";
    QTest::newRow("loopback-looking name") << QStringList{"--service-origin=http://127.0.0.1.example.com"} << ""
                                           << "";
    QTest::newRow("user info") << QStringList{"--service-origin=http://me@127.0.0.1:8787"} << ""
                               << "";
    QTest::newRow("a path") << QStringList{"--service-origin=http://127.0.0.1:8787/api"} << ""
                            << "";
    QTest::newRow("a query") << QStringList{"--service-origin=http://127.0.0.1:8787?x=1"} << ""
                             << "";
    QTest::newRow("not the web") << QStringList{"--service-origin=file:///tmp/service"} << ""
                                 << "";
    QTest::newRow("not a URL") << QStringList{"--service-origin=127.0.0.1:8787"} << ""
                               << "";
    QTest::newRow("flag without a value") << QStringList{"--service-origin"} << ""
                                          << "";
    QTest::newRow("another host in the environment") << QStringList{} << "http://10.0.0.5:8787"
                                                     << "";
    QTest::newRow("empty in the environment") << QStringList{} << "="
                                              << "";
  }

  void aRunTimeOriginMustBeOnThisMachine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(QString, expected);
    QProcessEnvironment environment;
    if (variable == "=") {
      environment.insert(ServiceOrigin::kVariable, QString());
    } else if (!variable.isEmpty()) {
      environment.insert(ServiceOrigin::kVariable, variable);
    }

    if (expected.isEmpty()) {
      try {
        ServiceOrigin::forRun(kBuild, arguments, environment);
        QFAIL("accepted");
      } catch (const ServiceOriginError& refused) {
        QVERIFY2(QByteArray(refused.what()).contains("service-origin") ||
                     QByteArray(refused.what()).contains("only an http(s) origin on this machine"),
                 refused.what());
      }
    } else {
      QCOMPARE(ServiceOrigin::forRun(kBuild, arguments, environment), expected);
    }
  }
};

QTEST_GUILESS_MAIN(TestServiceOrigin)
#include "test_service_origin.moc"
