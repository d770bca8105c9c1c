// Requests per second of authenticated GET /api/v1/users/me against vantrel_devservice, from parallel clients that
// keep their connections alive, for a bounded time. Starts its own service on loopback and stops it afterwards.
//
//   devservice_bench [seconds=5] [clients=8]

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Service {
  pid_t pid = -1;
  int port = 0;
  std::filesystem::path dataDir;
};

bool startService(Service& service) {
  char pattern[] = "/tmp/vantrel-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  service.dataDir = pattern;
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string dir = service.dataDir.string();
  const char* argv[] = {VANTREL_DEVSERVICE_PATH, "--port", "0", "--data-dir", dir.c_str(), nullptr};
  const int spawned =
      posix_spawn(&service.pid, VANTREL_DEVSERVICE_PATH, &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) return false;
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const std::string prefix = "listening on http://127.0.0.1:";
  if (line.rfind(prefix, 0) != 0) return false;
  service.port = std::stoi(line.substr(prefix.size()));
  return true;
}

void stopService(const Service& service) {
  if (service.pid > 0) {
    kill(service.pid, SIGTERM);
    waitpid(service.pid, nullptr, 0);
  }
  std::error_code ignored;
  if (!service.dataDir.empty()) std::filesystem::remove_all(service.dataDir, ignored);
}

std::string accessToken(int port) {
  httplib::Client control("127.0.0.1", port);
  const auto reply = control.Post("/__control/tokens/issue", R"({"kind":"access"})", "application/json");
  if (!reply || reply->status != 200) return {};
  return nlohmann::json::parse(reply->body)["data"]["token"].get<std::string>();
}

}  // namespace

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
