#pragma once

#include "accounts.h"
#include "clock.h"
#include "json.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::devservice {

enum class TimeLogStatus { Active, Paused, Stopped, Submitted };

struct ScreenshotRecord {
  std::string id;
  std::string capturedAt;  // as sent: the device's wall clock, read together with the time zone
  std::optional<std::string> activeApp;
  std::optional<std::string> timezone;
  std::string fileName;  // as sent; shown, never used as a path
  std::string contentType;
  std::string storedPath;  // relative to the data directory
  size_t size = 0;
  TimePoint receivedAt;
};

struct TimeLog {
  std::string id;
  std::string userId;
  ProjectRef project;
  TimeLogStatus status = TimeLogStatus::Active;
  TimePoint startedAt;
  std::optional<TimePoint> endedAt;
  std::optional<TimePoint> submittedAt;
  std::vector<std::pair<std::string, TimePoint>> events;  // start, pause, resume, stop, submit
  std::vector<Json> activities;
  std::vector<ScreenshotRecord> screenshots;
};

// The users' time logs. A user has at most one open (active or paused) time log; pause, resume and stop act on it.
// A stopped time log still takes activity windows and screenshots (the app reopens a just-ended session locally and
// keeps sending against it) until it is submitted.
class TimeLogStore {
 public:
  explicit TimeLogStore(const Clock& clock);

  // Refused with 409 while the user has an open time log; the message names that time log's id.
  TimeLog start(const std::string& userId, const ProjectRef& project);
  TimeLog pause(const std::string& userId);
  TimeLog resume(const std::string& userId);
  TimeLog stop(const std::string& userId);
  TimeLog submit(const std::string& userId, const std::string& timeLogId);

  void addActivities(const std::string& userId, const std::string& timeLogId, std::vector<Json> activities);
  // Throws the 404 or 409 HttpError that an upload for this time log would meet.
  void checkTakesUploads(const std::string& userId, const std::string& timeLogId) const;
  void addScreenshot(const std::string& userId, const std::string& timeLogId, ScreenshotRecord screenshot);
  std::optional<std::string> screenshotPath(const std::string& timeLogId, const std::string& screenshotId) const;

  std::vector<TimeLog> all() const;
  void reset();
  // The time logs as the state file keeps them; restore() throws a StateError for a bad document. A screenshot's
  // stored path is not kept but made again from the two ids, so a changed file cannot point the overview elsewhere.
  Json snapshot() const;
  void restore(const Json& state);

  // The form the tracking endpoints answer with.
  Json summary(const TimeLog& log) const;
  // Everything received, for the control API and the overview page.
  Json details(const TimeLog& log) const;
  long long trackedSeconds(const TimeLog& log) const;
  static const char* statusName(TimeLogStatus status);

 private:
  TimeLog* openLogOf(const std::string& userId);
  TimeLog& ownedLog(const std::string& userId, const std::string& timeLogId);
  const TimeLog& ownedLog(const std::string& userId, const std::string& timeLogId) const;

  const Clock& m_clock;
  mutable std::mutex m_mutex;
  std::vector<TimeLog> m_logs;
};

}  // namespace vantrel::devservice
