#pragma once

// Starts vantrel_devservice on a free loopback port with a fresh data directory, for the benchmarks here, and stops it
// again. Plain POSIX, so the benchmarks need no Qt.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace bench {

struct Service {
  pid_t pid = -1;
  int port = 0;
  std::filesystem::path dataDir;
};

inline bool startService(Service& service) {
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

inline void stopService(const Service& service) {
  if (service.pid > 0) {
    kill(service.pid, SIGTERM);
    waitpid(service.pid, nullptr, 0);
  }
  std::error_code ignored;
  if (!service.dataDir.empty()) std::filesystem::remove_all(service.dataDir, ignored);
}

inline std::string accessToken(int port) {
  httplib::Client control("127.0.0.1", port);
  const auto reply = control.Post("/__control/tokens/issue", R"({"kind":"access"})", "application/json");
  if (!reply || reply->status != 200) return {};
  return nlohmann::json::parse(reply->body)["data"]["token"].get<std::string>();
}

// Resident and peak resident memory of a process in KiB, from /proc; 0 when unknown.
struct Memory {
  long residentKib = 0;
  long peakKib = 0;
};

inline Memory memoryOf(pid_t pid) {
  Memory memory;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string name;
  while (status >> name) {
    if (name == "VmRSS:") status >> memory.residentKib;
    if (name == "VmHWM:") status >> memory.peakKib;
    status.ignore(1 << 16, '\n');
  }
  return memory;
}

}  // namespace bench
