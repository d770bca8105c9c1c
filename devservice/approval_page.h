#pragma once

#include "accounts.h"
#include "device_sign_ins.h"
#include "router.h"

namespace vantrel::devservice {

// /device: where a person approves or denies a device sign-in, as the demo user. The page shows the code to compare
// with the one in the app; its form carries a one-time token, so only a form this service showed can decide.
class ApprovalPage {
 public:
  ApprovalPage(const Accounts& accounts, DeviceSignIns& signIns);

  void addTo(Router& router);

 private:
  void show(const Router::Call& call, httplib::Response& response);
  void decide(const Router::Call& call, httplib::Response& response);

  const Accounts& m_accounts;
  DeviceSignIns& m_signIns;
};

}  // namespace vantrel::devservice
