#include "overview_page.h"

#include "html.h"
#include "iso_time.h"

#include <algorithm>

namespace vantrel::devservice {
namespace {

std::string cell(const Json& value) {
  if (value.is_null()) return "<td class=\"muted\">–</td>";
  const std::string text =
      value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return "<td>" + Html::escape(text) + "</td>";
}

Json member(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found == object.end() ? Json() : *found;
}

std::string duration(long long seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

OverviewPage::OverviewPage(const Accounts& accounts, const DeviceSignIns& signIns, const TimeLogStore& timeLogs,
                           const ScreenshotFiles& files)
    : m_accounts(accounts), m_signIns(signIns), m_timeLogs(timeLogs), m_files(files) {}

void OverviewPage::addTo(Router& router) {
  router.add("GET", "/", Router::Audience::ThisMachine,
             [this](const Router::Call&, httplib::Response& response) { show(response); });
  router.add("GET", "/screenshots/([0-9a-f-]{36})/([0-9a-f-]{36})\\.png", Router::Audience::ThisMachine,
             [this](const Router::Call& call, httplib::Response& response) { screenshot(call, response); });
}

void OverviewPage::show(httplib::Response& response) const {
  // The demo user exists from the start, but is nobody's sign-in until one has been approved.
  std::string who = "nobody has signed in yet";
  if (m_signIns.anyApproved()) {
    const Json email = member(m_accounts.profile(), "email");
    who = "signed-in user " + (email.is_string() ? email.get<std::string>() : std::string());
  }
  std::string body = "<h1>Vantrel dev service</h1>\n<p class=\"muted\">" +
                     Html::escape(m_accounts.organisation().value("name", "")) + " · " + Html::escape(who) +
                     " · this page refreshes every 5 seconds</p>\n";

  const auto signIns = m_signIns.list();
  if (!signIns.empty()) {
    body += "<h2>Device sign-ins</h2>\n<table><tr><th>Code</th><th>Device</th><th>State</th><th>Expires</th></tr>\n";
    for (const auto& signIn : signIns) {
      body += "<tr><td><a href=\"/device?code=" + Html::escape(signIn.userCode) + "\">" +
              Html::escape(signIn.userCode) + "</a></td>" + cell(signIn.deviceName) +
              cell(DeviceSignIns::stateName(signIn.state)) + cell(IsoTime::format(signIn.expiresAt)) + "</tr>\n";
    }
    body += "</table>\n";
  }

  auto logs = m_timeLogs.all();
  std::reverse(logs.begin(), logs.end());
  body += "<h2>Time logs</h2>\n";
  if (logs.empty()) body += "<p class=\"muted\">Nothing received yet. Start a session in the app.</p>\n";
  for (const TimeLog& log : logs) body += timeLogSection(log);

  std::string html = Html::page("What the tracker sent", body);
  html.insert(html.find("<title>"), "<meta http-equiv=\"refresh\" content=\"5\">\n");
  Html::send(response, 200, html);
}

std::string OverviewPage::timeLogSection(const TimeLog& log) const {
  std::string html = "<div class=\"card\">\n<h3>" + Html::escape(log.project.name) + " <span class=\"status\">" +
                     Html::escape(TimeLogStore::statusName(log.status)) + "</span></h3>\n";
  html += "<p class=\"muted\">Time log " + Html::escape(log.id) + " · started " +
          Html::escape(IsoTime::format(log.startedAt)) + " · tracked " + duration(m_timeLogs.trackedSeconds(log)) +
          "</p>\n<p class=\"muted\">";
  for (const auto& [event, at] : log.events)
    html += Html::escape(event) + " " + Html::escape(IsoTime::format(at)) + "; ";
  html += "</p>\n";

  if (!log.activities.empty()) {
    html +=
        "<table><tr><th>Window start</th><th>Window end</th><th>Application</th><th>Keys</th><th>Clicks</th>"
        "<th>Scrolls</th><th>Moves</th><th>Activity %</th></tr>\n";
    for (const Json& window : log.activities) {
      html += "<tr>";
      for (const char* name : {"windowStart", "windowEnd", "activeApp", "keyboardStrokes", "mouseClicks",
                               "mouseScrolls", "mouseMovements", "activityPercent"}) {
        html += cell(member(window, name));
      }
      html += "</tr>\n";
    }
    html += "</table>\n";
  }
  if (!log.screenshots.empty()) {
    html += "<div class=\"shots\">\n";
    for (const ScreenshotRecord& shot : log.screenshots) {
      const std::string caption = shot.capturedAt + " · " + shot.activeApp.value_or("unknown app") + " · " +
                                  shot.timezone.value_or("no time zone") + " · " + std::to_string(shot.size) + " bytes";
      html += "<figure><a href=\"/screenshots/" + Html::escape(log.id) + "/" + Html::escape(shot.id) +
              ".png\"><img loading=\"lazy\" alt=\"screenshot\" src=\"/screenshots/" + Html::escape(log.id) + "/" +
              Html::escape(shot.id) + ".png\"></a><figcaption>" + Html::escape(caption) + "</figcaption></figure>\n";
    }
    html += "</div>\n";
  }
  return html + "</div>\n";
}

void OverviewPage::screenshot(const Router::Call& call, httplib::Response& response) const {
  const auto storedPath = m_timeLogs.screenshotPath(call.captures[1].str(), call.captures[2].str());
  const auto bytes = storedPath ? m_files.read(*storedPath) : std::nullopt;
  if (!bytes) return Html::send(response, 404, Html::page("Not found", "<h1>No such screenshot</h1>"));
  response.status = 200;
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_content(*bytes, "image/png");
}

}  // namespace vantrel::devservice
