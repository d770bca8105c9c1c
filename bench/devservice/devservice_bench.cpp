// Requests per second of authenticated GET /api/v1/users/me against vantrel_devservice, from parallel clients that
// keep their connections alive, for a bounded time. Starts its own service on loopback and stops it afterwards.
//
//   devservice_bench [seconds=5] [clients=8]

#include "bench_service.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using bench::accessToken;
using bench::Service;
using bench::startService;
using bench::stopService;

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int clients = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
  signal(SIGPIPE, SIG_IGN);

  Service service;
  if (!startService(service)) {
    std::fprintf(stderr, "devservice_bench: could not start %s\n", VANTREL_DEVSERVICE_PATH);
    stopService(service);
    return 1;
  }
  const std::string token = accessToken(service.port);
  if (token.empty()) {
    std::fprintf(stderr, "devservice_bench: could not get an access token\n");
    stopService(service);
    return 1;
  }

  std::atomic<bool> running{true};
  std::atomic<long long> answered{0};
  std::atomic<long long> failed{0};
  std::vector<std::thread> threads;
  const httplib::Headers headers{{"Authorization", "Bearer " + token}, {"Accept", "application/json"}};
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] {
      httplib::Client client("127.0.0.1", service.port);
      client.set_keep_alive(true);
      while (running.load(std::memory_order_relaxed)) {
        const auto reply = client.Get("/api/v1/users/me", headers);
        (reply && reply->status == 200 ? answered : failed).fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  running = false;
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  stopService(service);

  std::printf("GET /api/v1/users/me, %d clients, %.1f s: %lld answered (%lld failed), %.0f requests per second\n",
              clients, elapsed, answered.load(), failed.load(), double(answered.load()) / elapsed);
  return failed.load() == 0 ? 0 : 1;
}
