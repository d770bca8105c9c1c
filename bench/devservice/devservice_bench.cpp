// Requests per second of authenticated GET /api/v1/users/me against vantrel_devservice, from parallel clients that
// keep their connections alive, in five stretches; beside it, the floor: a bare cpp-httplib server answering the same
// path with a fixed body, driven by the same clients. Starts its own service on loopback and stops it afterwards.
//
//   devservice_bench [seconds per stretch=2] [clients=8]

#include "bench_service.h"
#include "figure.h"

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

namespace {

constexpr int kStretches = 5;
constexpr const char* kPath = "/api/v1/users/me";

struct Throughput {
  double perSecond = 0;
  long long failed = 0;
};

Throughput measure(int port, const httplib::Headers& headers, int clients, int seconds) {
  std::atomic<bool> running{true};
  std::atomic<long long> answered{0};
  std::atomic<long long> failed{0};
  std::vector<std::thread> threads;
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      while (running.load(std::memory_order_relaxed)) {
        const auto reply = client.Get(kPath, headers);
        (reply && reply->status == 200 ? answered : failed).fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  running = false;
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return {double(answered.load()) / elapsed, failed.load()};
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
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

  httplib::Server bare;
  bare.set_tcp_nodelay(true);
  bare.Get(kPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"data":{"id":"u-1","name":"Alex"},"message":"ok","status":200})", "application/json");
  });
  const int barePort = bare.bind_to_any_port("127.0.0.1");
  if (barePort < 0) {
    std::fprintf(stderr, "devservice_bench: the bare server found no port\n");
    stopService(service);
    return 1;
  }
  std::thread bareThread([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const httplib::Headers headers{{"Authorization", "Bearer " + token}, {"Accept", "application/json"}};
  bench::Figure throughput{"local service, GET " + std::string(kPath) + ", " + std::to_string(clients) + " clients",
                           "requests/s"};
  throughput.floor = bench::Floor{"bare cpp-httplib"};
  long long failed = 0;
  for (int stretch = 0; stretch < kStretches; ++stretch) {
    const Throughput serviceRun = measure(service.port, headers, clients, seconds);
    const Throughput floor = measure(barePort, headers, clients, seconds);
    throughput.runs.push_back(serviceRun.perSecond);
    throughput.floor->runs.push_back(floor.perSecond);
    failed += serviceRun.failed + floor.failed;
  }
  bare.stop();
  bareThread.join();
  stopService(service);

  std::printf("%lld requests failed\n", failed);
  bench::report(throughput);
  return failed == 0 ? 0 : 1;
}
