#pragma once

#include "accounts.h"
#include "device_sign_ins.h"
#include "router.h"
#include "screenshot_files.h"
#include "time_log_store.h"

namespace vantrel::devservice {

// "/": a read-only page of what the tracker sent (time logs, activity windows, screenshot thumbnails), and the
// thumbnails themselves. Screenshots show a person's screen, so this answers this machine only.
class OverviewPage {
 public:
  OverviewPage(const Accounts& accounts, const DeviceSignIns& signIns, const TimeLogStore& timeLogs,
               const ScreenshotFiles& files);

  void addTo(Router& router);

 private:
  void show(httplib::Response& response) const;
  void screenshot(const Router::Call& call, httplib::Response& response) const;
  std::string timeLogSection(const TimeLog& log) const;

  const Accounts& m_accounts;
  const DeviceSignIns& m_signIns;
  const TimeLogStore& m_timeLogs;
  const ScreenshotFiles& m_files;
};

}  // namespace vantrel::devservice
