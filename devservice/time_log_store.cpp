#include "time_log_store.h"

#include "http_error.h"
#include "iso_time.h"
#include "random_source.h"
#include "screenshot_files.h"
#include "state_file.h"

#include <algorithm>

namespace vantrel::devservice {
namespace {

Json timeOrNull(const std::optional<TimePoint>& time) {
  return time ? Json(IsoTime::format(*time)) : Json();
}

Json optionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json();
}

// A screenshot record as the time-log view and the state file write it: they differ in how the time is written,
// and the view adds where the file is stored.
Json screenshotJson(const ScreenshotRecord& shot, Json receivedAt) {
  return Json{{"id", shot.id},
              {"capturedAt", shot.capturedAt},
              {"activeApp", optionalText(shot.activeApp)},
              {"timezone", optionalText(shot.timezone)},
              {"fileName", shot.fileName},
              {"contentType", shot.contentType},
              {"size", shot.size},
              {"receivedAt", std::move(receivedAt)}};
}

}  // namespace

TimeLogStore::TimeLogStore(const Clock& clock) : m_clock(clock) {}

TimeLog* TimeLogStore::openLogOf(const std::string& userId) {
  for (TimeLog& log : m_logs) {
    if (log.userId == userId && (log.status == TimeLogStatus::Active || log.status == TimeLogStatus::Paused)) {
      return &log;
    }
  }
  return nullptr;
}

TimeLog& TimeLogStore::ownedLog(const std::string& userId, const std::string& timeLogId) {
  for (TimeLog& log : m_logs) {
    if (log.id == timeLogId && log.userId == userId) return log;
  }
  throw HttpError(404, "Time log not found");
}

const TimeLog& TimeLogStore::ownedLog(const std::string& userId, const std::string& timeLogId) const {
  return const_cast<TimeLogStore*>(this)->ownedLog(userId, timeLogId);
}

TimeLog TimeLogStore::start(const std::string& userId, const ProjectRef& project) {
  std::lock_guard lock(m_mutex);
  if (const TimeLog* open = openLogOf(userId)) {
    throw HttpError(409,
                    "You already have an active timer (time log " + open->id + "). Stop it before starting a new one.");
  }
  TimeLog log;
  log.id = RandomSource::uuid();
  log.userId = userId;
  log.project = project;
  log.startedAt = m_clock.now();
  log.events.emplace_back("start", log.startedAt);
  m_logs.push_back(log);
  return log;
}

TimeLog TimeLogStore::pause(const std::string& userId) {
  std::lock_guard lock(m_mutex);
  TimeLog* log = openLogOf(userId);
  if (!log) throw HttpError(404, "No active timer to pause");
  if (log->status == TimeLogStatus::Active) {
    log->status = TimeLogStatus::Paused;
    log->events.emplace_back("pause", m_clock.now());
  }
  return *log;
}

TimeLog TimeLogStore::resume(const std::string& userId) {
  std::lock_guard lock(m_mutex);
  TimeLog* log = openLogOf(userId);
  if (!log) throw HttpError(404, "No active timer to resume");
  if (log->status == TimeLogStatus::Paused) {
    log->status = TimeLogStatus::Active;
    log->events.emplace_back("resume", m_clock.now());
  }
  return *log;
}

TimeLog TimeLogStore::stop(const std::string& userId) {
  std::lock_guard lock(m_mutex);
  TimeLog* log = openLogOf(userId);
  if (!log) throw HttpError(404, "No active timer to stop");
  log->status = TimeLogStatus::Stopped;
  log->endedAt = m_clock.now();
  log->events.emplace_back("stop", *log->endedAt);
  return *log;
}

TimeLog TimeLogStore::submit(const std::string& userId, const std::string& timeLogId) {
  std::lock_guard lock(m_mutex);
  TimeLog& log = ownedLog(userId, timeLogId);
  if (log.status == TimeLogStatus::Submitted) throw HttpError(409, "Time log is already submitted");
  if (log.status != TimeLogStatus::Stopped) throw HttpError(409, "Stop the timer before submitting its time log");
  log.status = TimeLogStatus::Submitted;
  log.submittedAt = m_clock.now();
  log.events.emplace_back("submit", *log.submittedAt);
  return log;
}

void TimeLogStore::checkTakesUploads(const std::string& userId, const std::string& timeLogId) const {
  std::lock_guard lock(m_mutex);
  if (ownedLog(userId, timeLogId).status == TimeLogStatus::Submitted) {
    throw HttpError(409, "Time log is already submitted");
  }
}

void TimeLogStore::addActivities(const std::string& userId, const std::string& timeLogId,
                                 std::vector<Json> activities) {
  std::lock_guard lock(m_mutex);
  TimeLog& log = ownedLog(userId, timeLogId);
  if (log.status == TimeLogStatus::Submitted) throw HttpError(409, "Time log is already submitted");
  for (Json& window : activities) log.activities.push_back(std::move(window));
}

void TimeLogStore::addScreenshot(const std::string& userId, const std::string& timeLogId, ScreenshotRecord screenshot) {
  std::lock_guard lock(m_mutex);
  TimeLog& log = ownedLog(userId, timeLogId);
  if (log.status == TimeLogStatus::Submitted) throw HttpError(409, "Time log is already submitted");
  log.screenshots.push_back(std::move(screenshot));
}

std::optional<std::string> TimeLogStore::screenshotPath(const std::string& timeLogId,
                                                        const std::string& screenshotId) const {
  std::lock_guard lock(m_mutex);
  for (const TimeLog& log : m_logs) {
    if (log.id != timeLogId) continue;
    for (const ScreenshotRecord& shot : log.screenshots) {
      if (shot.id == screenshotId) return shot.storedPath;
    }
  }
  return std::nullopt;
}

std::vector<TimeLog> TimeLogStore::all() const {
  std::lock_guard lock(m_mutex);
  return m_logs;
}

void TimeLogStore::reset() {
  std::lock_guard lock(m_mutex);
  m_logs.clear();
}

long long TimeLogStore::trackedSeconds(const TimeLog& log) const {
  std::chrono::system_clock::duration total{};
  bool running = false;
  TimePoint runningSince{};
  for (const auto& [event, at] : log.events) {
    if (event == "start" || event == "resume") {
      running = true;
      runningSince = at;
    } else if ((event == "pause" || event == "stop") && running) {
      total += at - runningSince;
      running = false;
    }
  }
  if (running) total += m_clock.now() - runningSince;
  return std::chrono::duration_cast<std::chrono::seconds>(total).count();
}

Json TimeLogStore::summary(const TimeLog& log) const {
  return Json{{"id", log.id},
              {"startedAt", IsoTime::format(log.startedAt)},
              {"endedAt", timeOrNull(log.endedAt)},
              {"project", Json{{"id", log.project.id}, {"name", log.project.name}}},
              {"status", statusName(log.status)},
              {"trackedSeconds", trackedSeconds(log)}};
}

Json TimeLogStore::details(const TimeLog& log) const {
  Json json = summary(log);
  json["userId"] = log.userId;
  json["submittedAt"] = timeOrNull(log.submittedAt);
  Json events = Json::array();
  for (const auto& [event, at] : log.events) events.push_back(Json{{"type", event}, {"at", IsoTime::format(at)}});
  json["events"] = std::move(events);
  json["activities"] = log.activities;
  Json screenshots = Json::array();
  for (const ScreenshotRecord& shot : log.screenshots) {
    Json record = screenshotJson(shot, IsoTime::format(shot.receivedAt));
    record["storedPath"] = shot.storedPath;
    screenshots.push_back(std::move(record));
  }
  json["screenshots"] = std::move(screenshots);
  return json;
}

Json TimeLogStore::snapshot() const {
  using StateFields::optionalTime;
  using StateFields::time;
  std::lock_guard lock(m_mutex);
  Json logs = Json::array();
  for (const TimeLog& log : m_logs) {
    Json events = Json::array();
    for (const auto& [event, at] : log.events) events.push_back(Json{{"type", event}, {"at", time(at)}});
    Json screenshots = Json::array();
    for (const ScreenshotRecord& shot : log.screenshots)
      screenshots.push_back(screenshotJson(shot, time(shot.receivedAt)));
    logs.push_back(Json{{"id", log.id},
                        {"userId", log.userId},
                        {"project", Json{{"id", log.project.id}, {"name", log.project.name}}},
                        {"status", statusName(log.status)},
                        {"startedAt", time(log.startedAt)},
                        {"endedAt", optionalTime(log.endedAt)},
                        {"submittedAt", optionalTime(log.submittedAt)},
                        {"events", std::move(events)},
                        {"activities", log.activities},
                        {"screenshots", std::move(screenshots)}});
  }
  return Json{{"timeLogs", std::move(logs)}};
}

void TimeLogStore::restore(const Json& state) {
  namespace F = StateFields;
  std::vector<TimeLog> logs;
  for (const Json& item : F::arrayMember(state, "timeLogs")) {
    TimeLog log;
    log.id = F::string(item, "id", 36);
    if (!ScreenshotFiles::isServiceId(log.id)) throw StateError("a time log id is not one this service makes");
    log.userId = F::string(item, "userId", 64);
    const Json& project = F::objectMember(item, "project");
    log.project = ProjectRef{F::string(project, "id"), F::string(project, "name")};
    const std::string status = F::string(item, "status", 16);
    bool known = false;
    for (const TimeLogStatus candidate :
         {TimeLogStatus::Active, TimeLogStatus::Paused, TimeLogStatus::Stopped, TimeLogStatus::Submitted}) {
      if (status == statusName(candidate)) {
        log.status = candidate;
        known = true;
      }
    }
    if (!known) throw StateError("time log " + log.id + " has an unknown status");
    log.startedAt = F::time(item, "startedAt");
    log.endedAt = F::optionalTime(item, "endedAt");
    log.submittedAt = F::optionalTime(item, "submittedAt");
    for (const Json& event : F::arrayMember(item, "events")) {
      const std::string type = F::string(event, "type", 16);
      if (type != "start" && type != "pause" && type != "resume" && type != "stop" && type != "submit") {
        throw StateError("time log " + log.id + " has an unknown event");
      }
      log.events.emplace_back(type, F::time(event, "at"));
    }
    for (const Json& window : F::arrayMember(item, "activities")) {
      if (!window.is_object()) throw StateError("time log " + log.id + " has an activity window that is no object");
      log.activities.push_back(window);
    }
    for (const Json& shot : F::arrayMember(item, "screenshots")) {
      ScreenshotRecord record;
      record.id = F::string(shot, "id", 36);
      if (!ScreenshotFiles::isServiceId(record.id)) throw StateError("a screenshot id is not one this service makes");
      record.capturedAt = F::string(shot, "capturedAt", 64);
      record.activeApp = F::optionalString(shot, "activeApp", 512);
      record.timezone = F::optionalString(shot, "timezone", 64);
      record.fileName = F::string(shot, "fileName");
      record.contentType = F::string(shot, "contentType");
      record.size = size_t(F::integer(shot, "size", 0, 1LL << 40));
      record.receivedAt = F::time(shot, "receivedAt");
      record.storedPath = ScreenshotFiles::storedPathOf(log.id, record.id);
      log.screenshots.push_back(std::move(record));
    }
    logs.push_back(std::move(log));
  }
  std::lock_guard lock(m_mutex);
  m_logs = std::move(logs);
}

const char* TimeLogStore::statusName(TimeLogStatus status) {
  switch (status) {
    case TimeLogStatus::Active:
      return "active";
    case TimeLogStatus::Paused:
      return "paused";
    case TimeLogStatus::Stopped:
      return "stopped";
    case TimeLogStatus::Submitted:
      break;
  }
  return "submitted";
}

}  // namespace vantrel::devservice
