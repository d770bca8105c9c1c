#include "http_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace vantrel::devservice {
namespace {

using Clock = std::chrono::steady_clock;

// Longer headers than any client of this service sends; the library refuses what it cannot parse.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kReadChunk = 16 * 1024;

thread_local bool t_requestTimedOut = false;

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return int(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

bool endpoint(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return false;
  }
  ip = host;
  port = std::atoi(service);
  return true;
}

// The library runs its own accept loop and hands each connection to a task queue; this one passes it straight on
// (to process_and_close_socket(), which only admits it to the waiting room), so the accept loop never waits.
class DirectQueue : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

// One request's view of its connection: first the bytes the waiting room already read, then the socket, all within
// the request's deadline; an answer is written within its own.
class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(int fd, std::string buffered, Clock::time_point readDeadline, std::chrono::milliseconds writeTimeout)
      : m_fd(fd), m_buffered(std::move(buffered)), m_readDeadline(readDeadline), m_writeTimeout(writeTimeout) {}

  // What was read past the end of the request (a pipelined next one), to go back to the waiting room.
  std::string takeLeftover() { return m_buffered.substr(m_offset); }

  bool is_readable() const override { return m_offset < m_buffered.size() || waitFor(POLLIN, m_readDeadline, true); }

  bool is_writable() const override { return waitFor(POLLOUT, writeDeadline(), false); }

  ssize_t read(char* ptr, size_t size) override {
    if (m_offset == m_buffered.size()) {
      m_buffered.clear();
      m_offset = 0;
      for (;;) {
        if (!waitFor(POLLIN, m_readDeadline, true)) return -1;
        m_buffered.resize(kReadChunk);
        const ssize_t got = ::recv(m_fd, m_buffered.data(), m_buffered.size(), 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        m_buffered.resize(got > 0 ? size_t(got) : 0);
        if (got <= 0) return got;
        break;
      }
    }
    const size_t n = std::min(size, m_buffered.size() - m_offset);
    std::memcpy(ptr, m_buffered.data() + m_offset, n);
    m_offset += n;
    return ssize_t(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t sent = ::send(m_fd, ptr + done, size - done, MSG_NOSIGNAL);
      if (sent > 0) {
        done += size_t(sent);
      } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        if (!waitFor(POLLOUT, writeDeadline(), false)) return -1;
      } else {
        return -1;
      }
    }
    return ssize_t(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) endpoint(address, length, ip, port);
  }

  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) endpoint(address, length, ip, port);
  }

  socket_t socket() const override { return m_fd; }

 private:
  Clock::time_point writeDeadline() const {
    // The answer's clock starts with its first byte: a handler may rightly take long (a scripted delay).
    if (!m_writeDeadline) m_writeDeadline = Clock::now() + m_writeTimeout;
    return *m_writeDeadline;
  }

  bool waitFor(short events, Clock::time_point deadline, bool reading) const {
    for (;;) {
      pollfd item{m_fd, events, 0};
      const int ready = ::poll(&item, 1, millisecondsUntil(deadline));
      if (ready > 0) return true;
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0 && reading) t_requestTimedOut = true;
      return false;
    }
  }

  const int m_fd;
  std::string m_buffered;
  size_t m_offset = 0;
  const Clock::time_point m_readDeadline;
  const std::chrono::milliseconds m_writeTimeout;
  mutable std::optional<Clock::time_point> m_writeDeadline;
};

}  // namespace

HttpServer::HttpServer(Limits limits) : m_limits(limits) {
  new_task_queue = [] { return new DirectQueue; };
  m_epoll = epoll_create1(EPOLL_CLOEXEC);
  m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = m_wake;
  epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
  m_waitingRoom = std::thread([this] { waitingRoom(); });
  for (size_t i = 0; i < m_limits.workers; ++i) m_workers.emplace_back([this] { work(); });
}

HttpServer::~HttpServer() {
  shutdown();
  ::close(m_epoll);
  ::close(m_wake);
}

bool HttpServer::requestTimedOut() {
  return t_requestTimedOut;
}

bool HttpServer::raiseBacklog() {
  const int sock = svr_sock_;
  return sock != INVALID_SOCKET && ::listen(sock, m_limits.listenBacklog) == 0;
}

bool HttpServer::serve() {
  const bool served = listen_after_bind();
  shutdown();
  return served;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  // The library set blocking time-outs on the socket; this server waits with poll instead and never blocks on it.
  fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
  const int yes = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  Connection connection;
  connection.fd = sock;
  connection.deadline = Clock::now() + m_limits.requestTimeout;
  admit(std::move(connection));
  return true;
}

void HttpServer::admit(Connection connection) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
      ::shutdown(connection.fd, SHUT_RDWR);
      ::close(connection.fd);
      return;
    }
    m_admitted.push_back(std::move(connection));
  }
  const uint64_t one = 1;
  [[maybe_unused]] const auto ignored = ::write(m_wake, &one, sizeof one);
}

bool HttpServer::hasWholeHeader(const std::string& buffered) {
  return buffered.find("\r\n\r\n") != std::string::npos || buffered.find("\n\n") != std::string::npos ||
         buffered.size() >= kMaxHeaderBytes;
}

bool HttpServer::readAvailable(Connection& connection) {
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
    if (got > 0) {
      if (connection.idle) {
        // A kept-alive connection starts its next request: its deadline starts now.
        connection.idle = false;
        connection.deadline = Clock::now() + m_limits.requestTimeout;
      }
      connection.buffered.append(chunk, size_t(got));
      if (hasWholeHeader(connection.buffered)) return true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void HttpServer::waitingRoom() {
  std::vector<epoll_event> events(256);
  for (;;) {
    int timeout = -1;
    {
      std::lock_guard lock(m_mutex);
      if (m_stopping) break;
      while (!m_admitted.empty()) {
        Connection connection = std::move(m_admitted.front());
        m_admitted.pop_front();
        if (!connection.idle && hasWholeHeader(connection.buffered)) {
          m_ready.push_back(std::move(connection));
          m_readyChanged.notify_one();
          continue;
        }
        if (m_waiting.size() >= m_limits.maxWaitingConnections) {
          // Full: the one that has waited longest gives way.
          const auto oldest = std::min_element(m_waiting.begin(), m_waiting.end(), [](const auto& a, const auto& b) {
            return a.second.deadline < b.second.deadline;
          });
          epoll_ctl(m_epoll, EPOLL_CTL_DEL, oldest->first, nullptr);
          close(oldest->first, false);
          m_waiting.erase(oldest);
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.fd = connection.fd;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, connection.fd, &event);
        m_waiting.emplace(connection.fd, std::move(connection));
      }
      // Time out whoever is past the deadline, and sleep until the next one is due.
      const auto now = Clock::now();
      for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->second.deadline <= now) {
          epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->first, nullptr);
          close(it->first, !it->second.idle && !it->second.buffered.empty());
          it = m_waiting.erase(it);
        } else {
          timeout = timeout < 0 ? millisecondsUntil(it->second.deadline)
                                : std::min(timeout, millisecondsUntil(it->second.deadline));
          ++it;
        }
      }
    }
    const int count = epoll_wait(m_epoll, events.data(), int(events.size()), timeout < 0 ? -1 : timeout + 1);
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < count; ++i) {
      const int fd = events[size_t(i)].data.fd;
      if (fd == m_wake) {
        uint64_t ignored = 0;
        [[maybe_unused]] const auto got = ::read(m_wake, &ignored, sizeof ignored);
        continue;
      }
      const auto found = m_waiting.find(fd);
      if (found == m_waiting.end()) continue;
      Connection& connection = found->second;
      const bool open = readAvailable(connection);
      if (open && !hasWholeHeader(connection.buffered)) continue;
      epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
      if (open) {
        m_ready.push_back(std::move(connection));
        m_readyChanged.notify_one();
      } else {
        close(fd, false);
      }
      m_waiting.erase(found);
    }
  }
}

void HttpServer::work() {
  for (;;) {
    Connection connection;
    {
      std::unique_lock lock(m_mutex);
      m_readyChanged.wait(lock, [this] { return m_stopping || !m_ready.empty(); });
      if (m_stopping) return;
      connection = std::move(m_ready.front());
      m_ready.pop_front();
      m_busy.insert(connection.fd);
    }
    // A client on a kept-alive connection usually sends its next request at once; it is served here without the
    // round trip through the waiting room, as long as it comes whole and soon.
    while (serveRequest(connection) && nextRequestFollows(connection)) {
    }
  }
}

bool HttpServer::nextRequestFollows(Connection& connection) {
  constexpr int kLingerMs = 2;
  if (connection.buffered.empty()) {
    connection.idle = true;
    connection.deadline = Clock::now() + m_limits.keepAliveTimeout;
    pollfd item{connection.fd, POLLIN, 0};
    if (::poll(&item, 1, kLingerMs) <= 0) {
      admit(std::move(connection));
      return false;
    }
  } else {
    // Pipelined: the next request has begun.
    connection.idle = false;
    connection.deadline = Clock::now() + m_limits.requestTimeout;
  }
  if (!readAvailable(connection)) {
    close(connection.fd, false);
    return false;
  }
  if (!hasWholeHeader(connection.buffered)) {
    admit(std::move(connection));
    return false;
  }
  std::lock_guard lock(m_mutex);
  if (m_stopping) {
    close(connection.fd, false);
    return false;
  }
  m_busy.insert(connection.fd);
  return true;
}

bool HttpServer::serveRequest(Connection& connection) {
  t_requestTimedOut = false;
  DeadlineStream stream(connection.fd, std::move(connection.buffered), connection.deadline, m_limits.writeTimeout);
  ++connection.served;
  const bool lastOne = connection.served >= m_limits.maxRequestsPerConnection;
  bool closed = false;
  const bool answered = process_request(stream, lastOne, closed, nullptr);
  {
    std::lock_guard lock(m_mutex);
    m_busy.erase(connection.fd);
  }
  // After a time-out the rest of the body may still come, and must not be taken for the next request.
  if (!answered || closed || lastOne || t_requestTimedOut) {
    close(connection.fd, false);
    return false;
  }
  connection.buffered = stream.takeLeftover();
  return true;
}

void HttpServer::close(int fd, bool timedOut) {
  if (timedOut) {
    static const std::string kBody =
        R"({"success":false,"statusCode":408,"message":"The request did not arrive in time"})";
    static const std::string kAnswer =
        "HTTP/1.1 408 Request Timeout\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
        std::to_string(kBody.size()) + "\r\n\r\n" + kBody;
    // Best effort and never waiting: the socket is non-blocking, and a client that does not read loses the answer.
    [[maybe_unused]] const auto sent = ::send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

void HttpServer::shutdown() {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping && !m_waitingRoom.joinable()) return;
    m_stopping = true;
    // Requests being read or answered end at once; their workers close the sockets.
    for (const int fd : m_busy) ::shutdown(fd, SHUT_RDWR);
  }
  m_readyChanged.notify_all();
  const uint64_t one = 1;
  [[maybe_unused]] const auto ignored = ::write(m_wake, &one, sizeof one);
  if (m_waitingRoom.joinable()) m_waitingRoom.join();
  for (auto& worker : m_workers) {
    if (worker.joinable()) worker.join();
  }
  std::lock_guard lock(m_mutex);
  for (auto& [fd, connection] : m_waiting) close(fd, false);
  for (auto& connection : m_admitted) close(connection.fd, false);
  for (auto& connection : m_ready) close(connection.fd, false);
  m_waiting.clear();
  m_admitted.clear();
  m_ready.clear();
}

}  // namespace vantrel::devservice
