#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vantrel::devservice {

// The HTTP server with the library's request handling but its own connection handling, since the library's leaves a
// worker thread to every connection and times out each read on its own: a client that sends a byte every few seconds
// held a worker forever, and 32 of them stopped the service.
//
// Here a connection waits in one thread (the waiting room, on epoll) until it has sent a request's whole header, and
// only then gets a worker; the header and the body must arrive within one deadline per request, counted from the
// request's first byte (or the connect), however slowly they trickle. A kept-alive connection waits idle in the
// waiting room too, for a limited time. A connection past its deadline is answered 408 and closed.
class HttpServer : public httplib::Server {
 public:
  struct Limits {
    std::chrono::milliseconds requestTimeout{10000};   // header and body of one request
    std::chrono::milliseconds keepAliveTimeout{5000};  // idle between two requests
    std::chrono::milliseconds writeTimeout{30000};     // one answer
    size_t workers = 64;
    size_t maxRequestsPerConnection = 100;
    size_t maxWaitingConnections = 4096;
    int listenBacklog = 1024;
  };

  explicit HttpServer(Limits limits);
  ~HttpServer() override;

  // After bind_to_port(): the library listens with a backlog of 5, which made 1,000 simultaneous connects take
  // minutes; Linux takes a second listen() on a listening socket as a new backlog.
  bool raiseBacklog();
  // Serves until stop(); every connection is closed when it returns.
  bool serve();

  // Whether the request this thread is serving ran out of time while its body was being read.
  static bool requestTimedOut();

 private:
  struct Connection {
    int fd = -1;
    std::string buffered;  // read, not yet handled
    std::chrono::steady_clock::time_point deadline;
    bool idle = false;  // kept alive between requests: the request deadline starts at its first byte
    size_t served = 0;
  };

  // Called by the library's accept loop for every new connection.
  bool process_and_close_socket(socket_t sock) override;

  void admit(Connection connection);
  void waitingRoom();
  // Reads what the connection has sent; false when it has gone or broken the limits.
  bool readAvailable(Connection& connection);
  static bool hasWholeHeader(const std::string& buffered);
  void handOver(Connection connection);
  void work();
  // False when the connection was closed.
  bool serveRequest(Connection& connection);
  // Whether the connection's next request is there already (it is then this worker's again); otherwise the
  // connection has gone back to the waiting room or been closed.
  bool nextRequestFollows(Connection& connection);
  void close(int fd, bool timedOut);
  void shutdown();

  const Limits m_limits;
  int m_epoll = -1;
  int m_wake = -1;  // eventfd: admissions and stop

  std::mutex m_mutex;
  std::deque<Connection> m_admitted;              // for the waiting room to take in
  std::unordered_map<int, Connection> m_waiting;  // the waiting room's own, by fd
  std::deque<Connection> m_ready;                 // whole headers, for the workers
  std::set<int> m_busy;                           // with a worker now
  std::condition_variable m_readyChanged;
  bool m_stopping = false;

  std::thread m_waitingRoom;
  std::vector<std::thread> m_workers;
};

}  // namespace vantrel::devservice
