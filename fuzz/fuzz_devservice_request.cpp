// The local service's requests, as a client's bytes arrive on a connection: the library splits them into requests,
// and the service's own road takes over from there (the body read within its limit, multipart parts spooled, the
// journal, the routes and every endpoint's reading of its body). Nothing a client sends may end the process.
//
// The bytes are served as one connection from a remote host, so the control API refuses them as it refuses any peer
// but this machine. "@ACCESS@" and "@REFRESH@" in the input stand for tokens this service signed for its user, so
// that the authenticated endpoints read their bodies too.

#include "account_endpoints.h"
#include "accounts.h"
#include "approval_page.h"
#include "auth_endpoints.h"
#include "clock.h"
#include "control_endpoints.h"
#include "device_sign_ins.h"
#include "envelope.h"
#include "fault_plan.h"
#include "idempotency_keys.h"
#include "journal.h"
#include "overview_page.h"
#include "router.h"
#include "screenshot_files.h"
#include "signing_key.h"
#include "time_log_store.h"
#include "token_service.h"
#include "tracking_endpoints.h"

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace vantrel::devservice;

namespace {

constexpr int kMaxRequests = 4;

// One connection whose client has sent these bytes and then waits; what the service answers is dropped.
class RecordedConnection final : public httplib::Stream {
 public:
  explicit RecordedConnection(std::string bytes) : m_bytes(std::move(bytes)) {}

  bool exhausted() const { return m_position >= m_bytes.size(); }

  bool is_readable() const override { return !exhausted(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* buffer, size_t size) override {
    const size_t count = std::min(size, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += count;
    return ssize_t(count);
  }
  ssize_t write(const char*, size_t size) override { return ssize_t(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "203.0.113.7";
    port = 50000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 8787;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  std::string m_bytes;
  size_t m_position = 0;
};

class ConnectionServer final : public httplib::Server {
 public:
  // False once the connection is to be closed.
  bool serveOne(httplib::Stream& connection) {
    bool closed = false;
    process_request(connection, false, closed, nullptr);
    return !closed;
  }
};

// The service as its main wires it, on a data folder of this run's own.
struct Service {
  std::filesystem::path dataDir;
  Clock clock;
  Envelope envelope{clock};
  Accounts accounts;
  DeviceSignIns signIns{clock, false};
  std::unique_ptr<TokenService> tokens;
  TimeLogStore timeLogs{clock};
  IdempotencyKeys idempotencyKeys;
  std::unique_ptr<ScreenshotFiles> files;
  FaultPlan faults;
  std::unique_ptr<Journal> journal;
  ConnectionServer server;
  std::unique_ptr<Router> router;
  std::unique_ptr<AuthEndpoints> auth;
  std::unique_ptr<AccountEndpoints> account;
  std::unique_ptr<TrackingEndpoints> tracking;
  std::unique_ptr<ControlEndpoints> control;
  std::unique_ptr<ApprovalPage> approvalPage;
  std::unique_ptr<OverviewPage> overviewPage;

  Service() {
    char folder[] = "/tmp/vantrel-fuzz-service-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    dataDir = folder;
    std::string error;
    const auto key = SigningKey::loadOrCreate(dataDir, error);
    if (!key) {
      std::fprintf(stderr, "no signing key: %s\n", error.c_str());
      std::abort();
    }
    tokens = std::make_unique<TokenService>(clock, std::chrono::seconds(3600), *key);
    files = std::make_unique<ScreenshotFiles>(dataDir);
    if (!files->prepareSpool()) std::abort();
    journal = std::make_unique<Journal>(clock, dataDir / "journal.jsonl");
    server.set_payload_max_length(RequestBody::kMaxBytes);
    router = std::make_unique<Router>(server, envelope, *journal, faults, *tokens);
    router->setSpoolDirectory(files->spoolDirectory());
    const std::string origin = "http://127.0.0.1:8787";
    auth = std::make_unique<AuthEndpoints>(envelope, accounts, signIns, *tokens, origin);
    account = std::make_unique<AccountEndpoints>(envelope, accounts, *tokens);
    tracking =
        std::make_unique<TrackingEndpoints>(envelope, clock, accounts, *tokens, timeLogs, *files, idempotencyKeys);
    control = std::make_unique<ControlEndpoints>(ControlEndpoints::Parts{envelope, clock, accounts, signIns, *tokens,
                                                                         timeLogs, idempotencyKeys, faults, *journal});
    approvalPage = std::make_unique<ApprovalPage>(accounts, signIns);
    overviewPage = std::make_unique<OverviewPage>(accounts, signIns, timeLogs, *files);
    auth->addTo(*router);
    account->addTo(*router);
    tracking->addTo(*router);
    control->addTo(*router);
    approvalPage->addTo(*router);
    overviewPage->addTo(*router);
    router->install();
  }

  ~Service() {
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }

  // Every input starts from the same state, so that a crash reproduces from its input alone; and what an input made
  // goes with it, or libFuzzer would take the state kept between inputs for a leak and search the heap after each.
  void reset() {
    accounts.reset();
    signIns.reset();
    tokens->reset();
    timeLogs.reset();
    idempotencyKeys.reset();
    journal->clear();
  }
};

Service* service = nullptr;

void replaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  service = new Service();
  std::atexit([] { delete service; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string userId = service->accounts.userId();
  replaceAll(bytes, "@ACCESS@", service->tokens->issue(userId, TokenKind::Access).token);
  replaceAll(bytes, "@REFRESH@", service->tokens->issue(userId, TokenKind::Refresh).token);

  RecordedConnection connection(std::move(bytes));
  for (int served = 0; served < kMaxRequests && !connection.exhausted(); ++served) {
    if (!service->server.serveOne(connection)) break;
  }
  service->reset();
  return 0;
}
