#include "contract_client.h"
#include "dev_service.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using vantrel::test::ContractClient;
using vantrel::test::DevService;

namespace {

// A raw connection to the service that sends what a test tells it to, as slowly as it likes.
class RawConnection {
 public:
  explicit RawConnection(const QString& origin) {
    const QUrl url(origin);
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(url.port()));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~RawConnection() {
    if (m_fd >= 0) ::close(m_fd);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool isOpen() const { return m_fd >= 0; }
  void send(const QByteArray& bytes) const {
    if (m_fd >= 0) (void)::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
  }

  // Waits up to the time given for the service to answer or hang up; true when it hung up, with what it sent first.
  bool waitForHangUp(int milliseconds, QByteArray& received) const {
    pollfd item{m_fd, POLLIN, 0};
    if (::poll(&item, 1, milliseconds) <= 0) return false;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        received.append(buffer, got);
        continue;
      }
      return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
  }

 private:
  int m_fd = -1;
};

const QByteArray kSlowHeader = "GET /api/v1/users/me HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
const QByteArray kSlowBody =
    "POST /api/v1/auth/desktop/init HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
    "Content-Length: 100000\r\n\r\n{\"deviceName\": \"";

}  // namespace

// Clients that send their requests a byte at a time: they must neither keep others from being answered nor keep their
// connection past the deadline of one request. Every test starts a service of its own, not the shared one: a fault
// here may leave it wedged with connections still held, and one test needs a shorter request deadline.
class TestDevServiceSlowClients : public QObject {
  Q_OBJECT

 private slots:
  void aRequestIsAnsweredWhileSixtyFourClientsTrickle() {
    DevService service;
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    // Half trickle their header, half a body they declared whole, which gets as far as a worker.
    constexpr int kSlowClients = 64;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlowClients; ++i) {
      slow.push_back(std::make_unique<RawConnection>(service.origin()));
      QVERIFY(slow.back()->isOpen());
      slow.back()->send(i % 2 ? kSlowBody : kSlowHeader);
    }
    std::atomic<bool> trickling{true};
    std::atomic<int> rounds{0};
    std::thread trickler([&] {
      while (trickling) {
        for (const auto& connection : slow) connection->send("x");
        ++rounds;
        // The trickle's pace: a byte every half second, well within any per-read time-out.
        for (int i = 0; i < 10 && trickling; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    const auto stopTrickling = qScopeGuard([&] {
      trickling = false;
      trickler.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(rounds >= 3, 5000);

    ContractClient client(service.origin());
    client.setReadTimeout(std::chrono::seconds(5));
    QElapsedTimer clock;
    clock.start();
    const auto reply = client.get("/api/v1/users/me", ContractClient::bearer(service.issueAccessToken()));
    QCOMPARE(reply.status, 200);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed()) + " ms"));
  }

  void aTrickleEndsAtTheRequestDeadline_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("header a byte at a time") << kSlowHeader << QByteArray("HTTP/1.1 408");
    QTest::newRow("body a byte at a time") << kSlowBody << QByteArray("HTTP/1.1 408");
    QTest::newRow("nothing at all") << QByteArray() << QByteArray();
  }

  void aTrickleEndsAtTheRequestDeadline() {
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, answer);
    DevService service({.requestTimeoutSeconds = 2});
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    const RawConnection connection(service.origin());
    QVERIFY(connection.isOpen());
    QElapsedTimer clock;
    clock.start();
    connection.send(start);
    QByteArray received;
    bool hungUp = false;
    // Four bytes a second, for at most twice the deadline.
    while (!hungUp && clock.elapsed() < 4000) {
      if (!start.isEmpty()) connection.send("x");
      hungUp = connection.waitForHangUp(250, received);
    }
    QVERIFY2(hungUp, "the connection outlived its deadline");
    QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed()) + " ms"));
    QVERIFY2(received.startsWith(answer), received.constData());
    if (answer.isEmpty()) QVERIFY(received.isEmpty());
  }

  void aKeptAliveConnectionServesManyRequests() {
    DevService service;
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    const RawConnection connection(service.origin());
    QVERIFY(connection.isOpen());
    // Two requests in one go, then a third after the answers: pipelined and kept-alive requests on one connection.
    const QByteArray request = "GET /__control/faults HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    connection.send(request + request);
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((connection.waitForHangUp(10, received), received.count("HTTP/1.1 200") == 2), 5000);
    connection.send(request);
    QTRY_VERIFY_WITH_TIMEOUT((connection.waitForHangUp(10, received), received.count("HTTP/1.1 200") == 3), 5000);
  }
};

QTEST_GUILESS_MAIN(TestDevServiceSlowClients)
#include "test_devservice_slow_clients.moc"
