#include "await_task.h"
#include "shell/dsn_error_reporter.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using vantrel::DsnErrorReporter;

namespace {

// Accepts HTTP requests on loopback, answers each with 200 and keeps them raw. As the application-wide proxy it
// also stands in for every host beyond this machine: whatever the process sends there arrives here instead.
class HttpListener : public QObject {
 public:
  HttpListener() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* socket = m_server.nextPendingConnection();
      auto buffer = std::make_shared<QByteArray>();
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const auto lengthAt = buffer->toLower().indexOf("content-length:");
        const int length =
            lengthAt < 0
                ? 0
                : buffer->mid(lengthAt + 15, buffer->indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toInt();
        if (buffer->size() < headerEnd + 4 + length) return;
        received += *buffer;
        requestLines << buffer->left(buffer->indexOf("\r\n"));
        buffer->clear();
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        socket->disconnectFromHost();
      });
    });
  }
  quint16 port() const { return m_server.serverPort(); }
  QByteArray received;
  QList<QByteArray> requestLines;

 private:
  QTcpServer m_server;
};

// Sends every request of this process for a host beyond this machine to `server` while it lives.
class ProxiedThrough {
 public:
  // The reporter takes the desktop's proxy settings, a bare manager the application's proxy: both name the server.
  explicit ProxiedThrough(const HttpListener& server) : m_previous(QNetworkProxy::applicationProxy()) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", server.port()));
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(server.port()));
  }
  ~ProxiedThrough() {
    QNetworkProxy::setApplicationProxy(m_previous);
    qunsetenv("http_proxy");
  }
  ProxiedThrough(const ProxiedThrough&) = delete;
  ProxiedThrough& operator=(const ProxiedThrough&) = delete;

 private:
  QNetworkProxy m_previous;
};

QCoro::Task<> fetch(QNetworkAccessManager* network, QUrl url) {
  std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(url)));
  co_await reply.get();
}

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
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("short key") << "https://abc@host/42"
                               << "";
    QTest::newRow("no project") << "https://" + key + "@host/"
                                << "";
    QTest::newRow("project not numeric") << "https://" + key + "@host/abc"
                                         << "";
    QTest::newRow("other scheme") << "ftp://" + key + "@host/42"
                                  << "";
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
    HttpListener server;
    const QString key = "0123456789abcdef0123456789abcdef";
    DsnErrorReporter reporter(
        {QStringLiteral("http://%1@127.0.0.1:%2/42").arg(key).arg(server.port()), "production", "1.0.0+13"});
    QVERIFY(reporter.isEnabled());

    vantrel::test::awaitTask(reporter.report("disk on fire", "    at init (storage.cpp:1)"));

    QVERIFY(server.received.startsWith("POST /api/42/envelope/ HTTP/1.1"));
    QVERIFY(server.received.contains(QByteArray("sentry_key=").append(key.toLatin1())));
    QVERIFY(server.received.contains(R"("environment":"production")"));
    QVERIFY(server.received.contains(R"("value":"disk on fire")"));
  }

  // Nothing may leave the machine without a usable DSN. The proxy sees every request for a remote host, as the
  // remote row shows. A request of our own follows each report through the same proxy: a report sent without
  // being awaited gets that whole round trip to show up, and the waiting ends on an event, not on a clock.
  void anEmptyDsnSendsNothing_data() {
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<bool>("sends");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("malformed") << "http://not-a-key@ingest.example.invalid/42" << false;
    QTest::newRow("remote, for comparison")
        << "http://0123456789abcdef0123456789abcdef@ingest.example.invalid/42" << true;
  }

  void anEmptyDsnSendsNothing() {
    QFETCH(QString, dsn);
    QFETCH(bool, sends);
    HttpListener everywhereElse;
    ProxiedThrough proxy(everywhereElse);
    vantrel::ErrorReportingSettings settings;
    settings.dsn = dsn;
    DsnErrorReporter reporter(settings);
    QCOMPARE(reporter.isEnabled(), sends);

    vantrel::test::awaitTask(reporter.report("ignored", ""), "the report");
    QNetworkAccessManager network;
    vantrel::test::awaitTask(fetch(&network, QUrl(QStringLiteral("http://after-the-report.example.invalid/"))),
                             "the request after the report");

    QList<QByteArray> expected;
    if (sends) expected << "POST http://ingest.example.invalid/api/42/envelope/ HTTP/1.1";
    expected << "GET http://after-the-report.example.invalid/ HTTP/1.1";
    QCOMPARE(everywhereElse.requestLines, expected);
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
