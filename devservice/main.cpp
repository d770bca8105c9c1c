#include "loopback.h"
#include "options.h"
#include "service.h"
#include "signing_key.h"

#include <sodium.h>

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

using vantrel::devservice::Loopback;
using vantrel::devservice::Options;
using vantrel::devservice::Service;
using vantrel::devservice::SigningKey;

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> prepareDataDir(const std::string& requested) {
  std::error_code error;
  if (requested.empty()) {
    std::string pattern = (fs::temp_directory_path(error) / "vantrel-devservice-XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) return std::nullopt;
    std::fprintf(stderr, "vantrel_devservice: the state, uploads and the journal go to %s\n", pattern.c_str());
    return fs::path(pattern);
  }
  fs::create_directories(requested, error);
  if (!fs::is_directory(requested, error)) return std::nullopt;
  return fs::path(requested);
}

}  // namespace

int main(int argc, char** argv) {
  // Request bodies of up to 20 MiB are read into memory by many threads. Left to itself, glibc raises its mmap
  // threshold after the first such buffer is freed, and later ones come from per-thread heaps that seldom shrink:
  // resident memory climbed to gigabytes. A fixed threshold (which also fixes the trim threshold) hands large buffers
  // straight back.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);

  // A client that goes away mid-answer must not end the process.
  signal(SIGPIPE, SIG_IGN);
  // Everything written to the data dir (the signing key, tokens' records, screenshots, the journal) is this user's
  // alone.
  umask(S_IRWXG | S_IRWXO);
  // A thousand clients connecting at once each take a descriptor; the usual soft limit of 1,024 is too few.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
    setrlimit(RLIMIT_NOFILE, &files);
  }

  std::string error;
  const Options options = Options::parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!error.empty()) {
    std::fprintf(stderr, "vantrel_devservice: %s\n\n%s", error.c_str(), Options::usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(Options::usage().c_str(), stdout);
    return 0;
  }
  if (!Loopback::isHost(options.host) && !options.allowRemote) {
    std::fprintf(stderr,
                 "vantrel_devservice: refusing to listen on %s, which other machines may reach; this service signs "
                 "anyone in as its demo user. Pass --allow-remote to do it anyway.\n",
                 options.host.c_str());
    return 2;
  }
  if (sodium_init() < 0) {
    std::fputs("vantrel_devservice: libsodium could not be initialised\n", stderr);
    return 1;
  }
  const auto dataDir = prepareDataDir(options.dataDir);
  if (!dataDir) {
    std::fprintf(stderr, "vantrel_devservice: cannot use %s as the data directory\n", options.dataDir.c_str());
    return 1;
  }

  // Termination requests are taken by one thread that waits for them, so that every server thread (which inherits
  // this mask) goes on undisturbed.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string keyError;
  const auto key = SigningKey::loadOrCreate(*dataDir, keyError);
  if (!key) {
    std::fprintf(stderr, "vantrel_devservice: cannot use the signing key %s\n", keyError.c_str());
    return 1;
  }

  Service service(options, *dataDir, *key);
  if (!service.bind()) {
    std::fprintf(stderr, "vantrel_devservice: cannot listen on %s port %d\n", options.host.c_str(), options.port);
    return 1;
  }
  std::printf("listening on %s\n", service.origin().c_str());
  std::fflush(stdout);

  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    service.stop();
    // Connections kept alive by clients can hold the workers for seconds; a stop request should not wait for them.
    std::unique_lock lock(mutex);
    if (!finished.wait_for(lock, std::chrono::milliseconds(300), [&] { return done; })) {
      service.closeJournal();
      std::fflush(nullptr);
      std::_Exit(0);
    }
  }).detach();

  service.run();
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_all();
  return 0;
}
