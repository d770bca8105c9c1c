#include "service.h"

#include "account_endpoints.h"
#include "approval_page.h"
#include "auth_endpoints.h"
#include "control_endpoints.h"
#include "overview_page.h"
#include "tracking_endpoints.h"

#include <sys/socket.h>

#include <cstdio>

namespace vantrel::devservice {
namespace {

std::string hostInUrl(const std::string& host) {
  if (host == "0.0.0.0") return "127.0.0.1";
  if (host == "::") return "[::1]";
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

Service::Service(const Options& options, const std::filesystem::path& dataDir, const SigningKey::Bytes& key)
    : m_options(options),
      m_signIns(m_clock, options.autoApprove),
      m_tokens(m_clock, options.tokenLifetime, key),
      m_stateFile(dataDir),
      m_files(dataDir),
      m_journal(m_clock, dataDir / "journal.jsonl") {
  // The library writes headers and body separately; with Nagle's algorithm each answer on a kept-alive connection
  // would wait for the client's delayed acknowledgement (about 40 ms).
  m_server.set_tcp_nodelay(true);
  m_server.set_payload_max_length(RequestBody::kMaxBytes);
  // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second service start on a
  // port that is already taken and share its requests.
  m_server.set_socket_options([](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  restoreState();
  m_router.setAfterChange([this] { saveState(); });
  if (!m_files.prepareSpool()) {
    std::fprintf(stderr, "vantrel_devservice: cannot use %s for uploads\n", m_files.spoolDirectory().c_str());
  }
  m_router.setSpoolDirectory(m_files.spoolDirectory());
}

Service::~Service() = default;

HttpServer::Limits Service::limitsFor(const Options& options) {
  // Workers only serve requests whose header has come in whole, so slow or idle connections do not take them; there
  // are enough that requests held by scripted delays, bodies still arriving and a test's control calls never wait for
  // one another.
  HttpServer::Limits limits;
  limits.requestTimeout = options.requestTimeout;
  limits.workers = 64;
  return limits;
}

void Service::restoreState() {
  const auto state = m_stateFile.load();
  if (!state) return;
  try {
    constexpr long long kCentury = 100LL * 365 * 24 * 3600;
    if (StateFields::integer(*state, "version", 1, 1) != 1) throw StateError("unknown version");
    m_clock.setOffset(std::chrono::seconds(StateFields::integer(*state, "clockOffsetSeconds", 0, kCentury)));
    m_accounts.restore(StateFields::objectMember(*state, "accounts"));
    m_signIns.restore(StateFields::objectMember(*state, "signIns"));
    m_tokens.restore(StateFields::objectMember(*state, "tokens"));
    m_timeLogs.restore(StateFields::objectMember(*state, "timeLogs"));
    // A state saved before answers were kept by key has none.
    if (state->contains("idempotencyKeys")) {
      m_idempotencyKeys.restore(StateFields::objectMember(*state, "idempotencyKeys"));
    }
  } catch (const std::exception& error) {
    // Half a state is worse than none: what was taken up is forgotten again.
    m_clock.reset();
    m_accounts.reset();
    m_signIns.reset();
    m_tokens.reset();
    m_timeLogs.reset();
    m_idempotencyKeys.reset();
    m_stateFile.setAside(std::string("does not hold a state this service can use (") + error.what() + ")");
  }
}

void Service::saveState() {
  std::lock_guard lock(m_saveMutex);
  m_stateFile.save(Json{{"version", 1},
                        {"clockOffsetSeconds", m_clock.offset().count()},
                        {"accounts", m_accounts.snapshot()},
                        {"signIns", m_signIns.snapshot()},
                        {"tokens", m_tokens.snapshot()},
                        {"timeLogs", m_timeLogs.snapshot()},
                        {"idempotencyKeys", m_idempotencyKeys.snapshot()}});
}

bool Service::bind() {
  int port = m_options.port;
  if (port == 0) {
    port = m_server.bind_to_any_port(m_options.host);
    if (port <= 0) return false;
  } else if (!m_server.bind_to_port(m_options.host, port)) {
    return false;
  }
  m_origin = "http://" + hostInUrl(m_options.host) + ":" + std::to_string(port);
  if (!m_server.raiseBacklog()) std::perror("vantrel_devservice: cannot raise the listen backlog");

  m_auth = std::make_unique<AuthEndpoints>(m_envelope, m_accounts, m_signIns, m_tokens, m_origin);
  m_account = std::make_unique<AccountEndpoints>(m_envelope, m_accounts, m_tokens);
  m_tracking = std::make_unique<TrackingEndpoints>(m_envelope, m_clock, m_accounts, m_tokens, m_timeLogs, m_files,
                                                   m_idempotencyKeys);
  m_control = std::make_unique<ControlEndpoints>(ControlEndpoints::Parts{
      m_envelope, m_clock, m_accounts, m_signIns, m_tokens, m_timeLogs, m_idempotencyKeys, m_faults, m_journal});
  m_approvalPage = std::make_unique<ApprovalPage>(m_accounts, m_signIns);
  m_overviewPage = std::make_unique<OverviewPage>(m_accounts, m_signIns, m_timeLogs, m_files);
  m_auth->addTo(m_router);
  m_account->addTo(m_router);
  m_tracking->addTo(m_router);
  m_control->addTo(m_router);
  m_approvalPage->addTo(m_router);
  m_overviewPage->addTo(m_router);
  m_router.install();
  return true;
}

void Service::run() {
  m_server.serve();
}

void Service::stop() {
  m_faults.shutdown();
  m_server.stop();
}

}  // namespace vantrel::devservice
