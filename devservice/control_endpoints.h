#pragma once

#include "accounts.h"
#include "clock.h"
#include "device_sign_ins.h"
#include "envelope.h"
#include "fault_plan.h"
#include "idempotency_keys.h"
#include "journal.h"
#include "router.h"
#include "time_log_store.h"
#include "token_service.h"

namespace vantrel::devservice {

// /__control/: what tests use to set the scene and to look behind it. Answered to this machine only.
class ControlEndpoints {
 public:
  struct Parts {
    const Envelope& envelope;
    Clock& clock;
    Accounts& accounts;
    DeviceSignIns& signIns;
    TokenService& tokens;
    TimeLogStore& timeLogs;
    IdempotencyKeys& idempotencyKeys;
    FaultPlan& faults;
    Journal& journal;
  };

  explicit ControlEndpoints(Parts parts);

  void addTo(Router& router);

 private:
  using Action = void (ControlEndpoints::*)(const Router::Call&, httplib::Response&);
  void add(Router& router, const char* method, const char* path, Action action);

  void reset(const Router::Call& call, httplib::Response& response);
  void addFault(const Router::Call& call, httplib::Response& response);
  void listFaults(const Router::Call& call, httplib::Response& response);
  void clearFaults(const Router::Call& call, httplib::Response& response);
  void expireTokens(const Router::Call& call, httplib::Response& response);
  void issueToken(const Router::Call& call, httplib::Response& response);
  void setProfile(const Router::Call& call, httplib::Response& response);
  void setProjects(const Router::Call& call, httplib::Response& response);
  void readJournal(const Router::Call& call, httplib::Response& response);
  void clearJournal(const Router::Call& call, httplib::Response& response);
  void listSignIns(const Router::Call& call, httplib::Response& response);
  void approveSignIn(const Router::Call& call, httplib::Response& response);
  void denySignIn(const Router::Call& call, httplib::Response& response);
  void decideSignIn(const Router::Call& call, httplib::Response& response, bool approve);
  void listTimeLogs(const Router::Call& call, httplib::Response& response);
  void advanceClock(const Router::Call& call, httplib::Response& response);

  // A body is optional for the controls that take none; when present it must be a JSON object.
  static Json optionalObject(const Router::Call& call);

  Parts m_parts;
};

}  // namespace vantrel::devservice
