#pragma once

#include "accounts.h"
#include "clock.h"
#include "device_sign_ins.h"
#include "envelope.h"
#include "fault_plan.h"
#include "http_server.h"
#include "idempotency_keys.h"
#include "journal.h"
#include "options.h"
#include "router.h"
#include "screenshot_files.h"
#include "signing_key.h"
#include "state_file.h"
#include "time_log_store.h"
#include "token_service.h"

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vantrel::devservice {

class AuthEndpoints;
class AccountEndpoints;
class TrackingEndpoints;
class ControlEndpoints;
class ApprovalPage;
class OverviewPage;

// The whole service: its state, its endpoints and the HTTP server that carries them.
class Service {
 public:
  // The data dir must exist. The state saved there is taken up at once (or set aside when it is damaged).
  Service(const Options& options, const std::filesystem::path& dataDir, const SigningKey::Bytes& key);
  ~Service();

  // Binds the listening socket; the port is known from here on. False when the address cannot be had.
  bool bind();
  std::string origin() const { return m_origin; }
  // Serves until stop().
  void run();
  // Safe from any thread: stops accepting and cuts scripted delays short.
  void stop();
  void closeJournal() { m_journal.close(); }

 private:
  static HttpServer::Limits limitsFor(const Options& options);
  void restoreState();
  void saveState();

  Options m_options;
  std::string m_origin;
  Clock m_clock;
  Envelope m_envelope{m_clock};
  Accounts m_accounts;
  DeviceSignIns m_signIns;
  TokenService m_tokens;
  TimeLogStore m_timeLogs{m_clock};
  IdempotencyKeys m_idempotencyKeys;
  StateFile m_stateFile;
  // Held from taking the snapshot to writing it, so that files land in the order their snapshots were taken.
  std::mutex m_saveMutex;
  ScreenshotFiles m_files;
  FaultPlan m_faults;
  Journal m_journal;
  HttpServer m_server{limitsFor(m_options)};
  Router m_router{m_server, m_envelope, m_journal, m_faults, m_tokens};
  std::unique_ptr<AuthEndpoints> m_auth;
  std::unique_ptr<AccountEndpoints> m_account;
  std::unique_ptr<TrackingEndpoints> m_tracking;
  std::unique_ptr<ControlEndpoints> m_control;
  std::unique_ptr<ApprovalPage> m_approvalPage;
  std::unique_ptr<OverviewPage> m_overviewPage;
};

}  // namespace vantrel::devservice
