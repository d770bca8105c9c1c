#include "await_task.h"
#include "dsn_error_reporter.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using vantrel::DsnErrorReporter;

namespace {

// Accepts one HTTP request on loopback, answers 200 and keeps the raw request.
class OneRequestServer : public QObject {
 public:
  OneRequestServer() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* socket = m_server.nextPendingConnection();
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        received += socket->readAll();
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const auto lengthAt = received.toLower().indexOf("content-length:");
        const int length = received.mid(lengthAt + 15, received.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toInt();
        if (received.size() < headerEnd + 4 + length) return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        socket->disconnectFromHost();
      });
    });
  }
  quint16 port() const { return m_server.serverPort(); }
  QByteArray received;

 private:
  QTcpServer m_server;
};

}  // namespace

class TestDsnErrorReporter : public QObject {
  Q_OBJECT

 private slots:
  void parsesDsn_data() {
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("endpoint");  // empty: rejected
    const QString key = "0123456789abcdef0123456789abcdef";
    QTest::newRow("usual") << "https://" + key + "@o1.ingest.example.com/42"
                           << "https://o1.ingest.example.com/api/42/envelope/";
    QTest::newRow("port and prefix") << "http://" + key + "@127.0.0.1:9000/base/7"
                                     << "http://127.0.0.1:9000/base/api/7/envelope/";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("short key") << "https://abc@host/42" << "";
    QTest::newRow("no project") << "https://" + key + "@host/" << "";
    QTest::newRow("project not numeric") << "https://" + key + "@host/abc" << "";
    QTest::newRow("other scheme") << "ftp://" + key + "@host/42" << "";
  }

  void parsesDsn() {
    QFETCH(QString, dsn);
    QFETCH(QString, endpoint);
    const auto target = DsnErrorReporter::parseDsn(dsn);
    if (endpoint.isEmpty()) {
      QVERIFY(!target);
    } else {
      QVERIFY(target);
      QCOMPARE(target->endpoint.toString(), endpoint);
    }
  }

  void sendsOneEnvelopePerReport() {
    OneRequestServer server;
    const QString key = "0123456789abcdef0123456789abcdef";
    DsnErrorReporter reporter({QStringLiteral("http://%1@127.0.0.1:%2/42").arg(key).arg(server.port()),
                               "production", "1.0.0+13"});
    QVERIFY(reporter.isEnabled());

    vantrel::test::awaitTask(reporter.report("disk on fire", "    at init (storage.cpp:1)"));

    QVERIFY(server.received.startsWith("POST /api/42/envelope/ HTTP/1.1"));
    QVERIFY(server.received.contains(QByteArray("sentry_key=").append(key.toLatin1())));
    QVERIFY(server.received.contains(R"("environment":"production")"));
    QVERIFY(server.received.contains(R"("value":"disk on fire")"));
  }

  void anEmptyDsnSendsNothing() {
    DsnErrorReporter reporter({});
    QVERIFY(!reporter.isEnabled());
    vantrel::test::awaitTask(reporter.report("ignored", ""));
  }

  void anUnreachableServiceIsSwallowed() {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    vantrel::ErrorReportingSettings settings;
    settings.dsn = QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:%1/1").arg(port);
    DsnErrorReporter reporter(settings);
    vantrel::test::awaitTask(reporter.report("nobody listens", ""));
  }
};

QTEST_GUILESS_MAIN(TestDsnErrorReporter)
#include "test_dsn_error_reporter.moc"
