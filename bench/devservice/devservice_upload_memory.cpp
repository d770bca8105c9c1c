// Resident memory of vantrel_devservice while it takes bodies of nearly the 20 MiB limit: after the first, after each
// tenth, and at the end, with the peak. A service that keeps or fragments its buffers climbs with every body; one
// that streams uploads to disk and gives large buffers back stays flat.
//
//   devservice_upload_memory [uploads=60] [clients=4] [megabytes=19] [multipart|json]
//
// multipart: screenshot uploads (the file part goes to disk). json: one JSON body each, which is read into memory
// whole (and refused: the device name is too long).

#include "bench_service.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  const int uploads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int clients = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
  const int megabytes = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 19) : 19;
  const bool json = argc > 4 && std::string(argv[4]) == "json";
  signal(SIGPIPE, SIG_IGN);

  bench::Service service;
  if (!bench::startService(service)) {
    std::fprintf(stderr, "devservice_upload_memory: could not start %s\n", VANTREL_DEVSERVICE_PATH);
    bench::stopService(service);
    return 1;
  }
  const std::string token = bench::accessToken(service.port);
  const httplib::Headers auth{{"Authorization", "Bearer " + token}};
  httplib::Client client("127.0.0.1", service.port);
  const auto started = client.Post("/api/v1/me/tracking/start", auth,
                                   R"({"projectId":"3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11"})", "application/json");
  if (token.empty() || !started || started->status != 201) {
    std::fprintf(stderr, "devservice_upload_memory: could not start a time log\n");
    bench::stopService(service);
    return 1;
  }
  const std::string timeLogId = nlohmann::json::parse(started->body)["data"]["timeLog"]["id"].get<std::string>();

  std::string png("\x89PNG\r\n\x1a\n", 8);
  png.resize(size_t(megabytes) * 1024 * 1024, 'p');
  const httplib::MultipartFormDataItems form{{"timeLogId", timeLogId, "", ""},
                                             {"capturedAt", "2026-03-02T09:10:00.120Z", "", ""},
                                             {"file", png, "screen.png", "image/png"}};
  const std::string jsonBody = R"({"deviceName": ")" + std::string(size_t(megabytes) * 1024 * 1024, 'd') + R"("})";

  const bench::Memory idle = bench::memoryOf(service.pid);
  std::printf("%d %s bodies of %d MiB from %d clients; resident before: %ld MiB\n", uploads,
              json ? "JSON" : "multipart", megabytes, clients, idle.residentKib / 1024);
  std::atomic<int> next{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      httplib::Client uploader("127.0.0.1", service.port);
      uploader.set_read_timeout(std::chrono::seconds(60));
      uploader.set_write_timeout(std::chrono::seconds(60));
      for (int i = next++; i < uploads; i = next++) {
        const auto reply = json ? uploader.Post("/api/v1/auth/desktop/init", jsonBody, "application/json")
                                : uploader.Post("/api/v1/me/tracking/screenshots", auth, form);
        if (!reply || reply->status != (json ? 400 : 201)) ++failed;
        if ((i + 1) % 10 == 0 || i == 0) {
          std::printf("  after upload %3d: resident %ld MiB\n", i + 1, bench::memoryOf(service.pid).residentKib / 1024);
          std::fflush(stdout);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const bench::Memory after = bench::memoryOf(service.pid);
  std::printf("resident after %d uploads: %ld MiB (peak %ld MiB), %d failed\n", uploads, after.residentKib / 1024,
              after.peakKib / 1024, failed.load());
  bench::stopService(service);
  return failed.load() == 0 ? 0 : 1;
}
