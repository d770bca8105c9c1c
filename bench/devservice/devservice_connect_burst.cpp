// Time for a burst of clients that connect at the same moment, each sending one GET /api/v1/users/me, until every
// one has its answer. A small listen backlog shows here: connects beyond it are dropped and retried by the kernel
// after a second, then two, then four.
//
//   devservice_connect_burst [clients=1000]

#include "bench_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  signal(SIGPIPE, SIG_IGN);
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  bench::Service service;
  if (!bench::startService(service)) {
    std::fprintf(stderr, "devservice_connect_burst: could not start %s\n", VANTREL_DEVSERVICE_PATH);
    bench::stopService(service);
    return 1;
  }
  const std::string request = "GET /api/v1/users/me HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                              bench::accessToken(service.port) + "\r\nConnection: close\r\n\r\n";
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(service.port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);

  struct Client {
    int fd = -1;
    bool sent = false;
    std::string received;
    bool done = false;
  };
  std::vector<Client> burst(size_t(clients), Client{});
  const auto begin = std::chrono::steady_clock::now();
  for (Client& client : burst) {
    client.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  int finished = 0;
  int answered = 0;
  const auto giveUp = begin + std::chrono::seconds(300);
  while (finished < clients && std::chrono::steady_clock::now() < giveUp) {
    std::vector<pollfd> items;
    std::vector<Client*> owners;
    for (Client& client : burst) {
      if (client.done) continue;
      items.push_back(pollfd{client.fd, short(client.sent ? POLLIN : POLLOUT), 0});
      owners.push_back(&client);
    }
    if (poll(items.data(), items.size(), 1000) <= 0) continue;
    for (size_t i = 0; i < items.size(); ++i) {
      Client& client = *owners[i];
      if (!items[i].revents) continue;
      if (!client.sent) {
        client.sent = send(client.fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
        if (!client.sent) client.done = true, ++finished;
        continue;
      }
      char buffer[8192];
      const ssize_t got = recv(client.fd, buffer, sizeof buffer, 0);
      if (got > 0) {
        client.received.append(buffer, size_t(got));
        continue;
      }
      client.done = true;
      ++finished;
      if (client.received.rfind("HTTP/1.1 200", 0) == 0) ++answered;
    }
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  for (Client& client : burst) close(client.fd);
  bench::stopService(service);
  std::printf("%d clients connecting at once: %d answered 200 in %.2f s\n", clients, answered, elapsed);
  return answered == clients ? 0 : 1;
}
