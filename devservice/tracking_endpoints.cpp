#include "tracking_endpoints.h"

#include "body_fields.h"
#include "http_error.h"
#include "iso_time.h"
#include "random_source.h"

#include <map>

namespace vantrel::devservice {
namespace {

constexpr size_t kMaxWindowsPerRequest = 10000;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

std::string windowField(size_t index, const std::string& name) {
  return "activities[" + std::to_string(index) + "]." + name;
}

bool isTimezoneName(const std::string& text) {
  // IANA names (Europe/London, America/Argentina/Buenos_Aires, Etc/GMT+5) and offsets such as UTC+05:30.
  if (text.empty()) return false;
  for (const char c : text) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-' || c == '+' || c == '/' || c == ':';
    if (!allowed) return false;
  }
  return true;
}

// The text fields of the upload form by name; a field sent twice is ambiguous and refused.
std::map<std::string, const FormPart*> partsByName(const RequestBody& body) {
  std::map<std::string, const FormPart*> parts;
  for (const FormPart& part : body.parts()) {
    if (!parts.emplace(part.name, &part).second) throw HttpError(400, part.name + " was sent more than once");
  }
  return parts;
}

std::optional<std::string> textPart(const std::map<std::string, const FormPart*>& parts, const std::string& name,
                                    size_t maxBytes, bool required) {
  const auto found = parts.find(name);
  if (found == parts.end()) {
    if (required) throw HttpError(400, name + " is required");
    return std::nullopt;
  }
  const FormPart& part = *found->second;
  if (part.isFile()) throw HttpError(400, name + " must be a text field");
  if (part.size > maxBytes) throw HttpError(400, name + " is too long");
  if (!BodyFields::isUtf8(part.data)) throw HttpError(400, name + " must be UTF-8 text");
  if (required && part.data.empty()) throw HttpError(400, name + " is required");
  return part.data;
}

}  // namespace

TrackingEndpoints::TrackingEndpoints(const Envelope& envelope, const Clock& clock, const Accounts& accounts,
                                     const TokenService& tokens, TimeLogStore& timeLogs, const ScreenshotFiles& files,
                                     IdempotencyKeys& keys)
    : m_envelope(envelope),
      m_clock(clock),
      m_accounts(accounts),
      m_tokens(tokens),
      m_timeLogs(timeLogs),
      m_files(files),
      m_keys(keys) {}

void TrackingEndpoints::addTo(Router& router) {
  using Action = void (TrackingEndpoints::*)(const std::string&, const Router::Call&, httplib::Response&);
  const auto authenticated = [this](Action action) {
    return [this, action](const Router::Call& call, httplib::Response& response) {
      const std::string userId = m_tokens.authenticate(call.authorization(), TokenKind::Access);
      (this->*action)(userId, call, response);
    };
  };
  const auto once = [this](Action action) {
    return [this, action](const Router::Call& call, httplib::Response& response) {
      const std::string userId = m_tokens.authenticate(call.authorization(), TokenKind::Access);
      const auto key = IdempotencyKeys::keyOf(call.request);
      if (!key) {
        (this->*action)(userId, call, response);
        return;
      }
      m_keys.answerOnce(userId, call.request.path, *key, call.body.digest(), response,
                        [&] { (this->*action)(userId, call, response); });
    };
  };
  using Change = TimeLog (TimeLogStore::*)(const std::string&);
  const auto change = [this](Change operation, const char* message) {
    return [this, operation, message](const Router::Call& call, httplib::Response& response) {
      const std::string userId = m_tokens.authenticate(call.authorization(), TokenKind::Access);
      const TimeLog log = (m_timeLogs.*operation)(userId);
      m_envelope.success(response, 200, message, Json{{"timeLog", m_timeLogs.summary(log)}});
    };
  };
  const auto anyone = Router::Audience::Anyone;
  router.add("POST", "/api/v1/me/tracking/start", anyone, authenticated(&TrackingEndpoints::start));
  router.add("POST", "/api/v1/me/tracking/pause", anyone, change(&TimeLogStore::pause, "Timer paused"));
  router.add("POST", "/api/v1/me/tracking/resume", anyone, change(&TimeLogStore::resume, "Timer resumed"));
  router.add("POST", "/api/v1/me/tracking/stop", anyone, change(&TimeLogStore::stop, "Timer stopped"));
  router.add("POST", "/api/v1/me/tracking/submit", anyone, authenticated(&TrackingEndpoints::submit));
  router.add("POST", "/api/v1/me/tracking/activities", anyone, once(&TrackingEndpoints::activities));
  router.add("POST", "/api/v1/me/tracking/screenshots", anyone, once(&TrackingEndpoints::screenshot));
}

void TrackingEndpoints::start(const std::string& userId, const Router::Call& call, httplib::Response& response) {
  const Json body = call.body.jsonObject();
  const std::string projectId = BodyFields::requiredString(body, "projectId", 64);
  const auto project = m_accounts.findProject(projectId);
  if (!project) throw HttpError(404, "Project not found");
  const TimeLog log = m_timeLogs.start(userId, *project);
  m_envelope.success(response, 201, "Timer started",
                     Json{{"message", "Timer started"}, {"timeLog", m_timeLogs.summary(log)}});
}

void TrackingEndpoints::submit(const std::string& userId, const Router::Call& call, httplib::Response& response) {
  const Json body = call.body.jsonObject();
  const TimeLog log = m_timeLogs.submit(userId, BodyFields::requiredString(body, "timeLogId", 64));
  m_envelope.success(response, 200, "Timesheet submitted", Json{{"timeLog", m_timeLogs.summary(log)}});
}

Json TrackingEndpoints::checkedWindow(const Json& window, size_t index) {
  if (!window.is_object()) throw HttpError(400, "activities[" + std::to_string(index) + "] must be an object");
  std::optional<TimePoint> bounds[2];
  const char* boundNames[2] = {"windowStart", "windowEnd"};
  for (int i = 0; i < 2; ++i) {
    const auto member = window.find(boundNames[i]);
    if (member != window.end() && member->is_string()) bounds[i] = IsoTime::parse(member->get<std::string>());
    if (!bounds[i]) throw HttpError(400, windowField(index, boundNames[i]) + " must be an ISO-8601 date-time");
  }
  if (*bounds[1] < *bounds[0]) throw HttpError(400, windowField(index, "windowEnd") + " is before windowStart");
  for (const char* name : {"activeApp", "activeWindowTitle", "activeUrl"}) {
    const auto member = window.find(name);
    if (member != window.end() && !member->is_null() && !member->is_string()) {
      throw HttpError(400, windowField(index, name) + " must be a string");
    }
  }
  for (const char* name : {"keyboardStrokes", "mouseClicks", "mouseScrolls", "mouseMovements", "activityPercent"}) {
    const auto member = window.find(name);
    if (member == window.end()) continue;
    const bool isCount = member->is_number_unsigned() || (member->is_number_integer() && member->get<long long>() >= 0);
    if (!isCount) throw HttpError(400, windowField(index, name) + " must be a non-negative integer");
  }
  const auto percent = window.find("activityPercent");
  if (percent != window.end() && percent->get<unsigned long long>() > 100) {
    throw HttpError(400, windowField(index, "activityPercent") + " must be between 0 and 100");
  }
  return window;
}

void TrackingEndpoints::activities(const std::string& userId, const Router::Call& call, httplib::Response& response) {
  const Json body = call.body.jsonObject();
  const std::string timeLogId = BodyFields::requiredString(body, "timeLogId", 64);
  const auto list = body.find("activities");
  if (list == body.end() || list->is_null()) throw HttpError(400, "activities is required");
  if (!list->is_array()) throw HttpError(400, "activities must be an array");
  if (list->empty()) throw HttpError(400, "activities must not be empty");
  if (list->size() > kMaxWindowsPerRequest) throw HttpError(400, "activities has too many windows");
  std::vector<Json> windows;
  for (size_t i = 0; i < list->size(); ++i) windows.push_back(checkedWindow((*list)[i], i));
  const size_t count = windows.size();
  m_timeLogs.addActivities(userId, timeLogId, std::move(windows));
  m_envelope.success(response, 201, "Activities recorded", Json{{"timeLogId", timeLogId}, {"received", count}});
}

void TrackingEndpoints::screenshot(const std::string& userId, const Router::Call& call, httplib::Response& response) {
  if (!call.body.isMultipart()) throw HttpError(415, "Expected a multipart/form-data body");
  const auto parts = partsByName(call.body);
  const std::string timeLogId = *textPart(parts, "timeLogId", 64, true);
  const std::string capturedAt = *textPart(parts, "capturedAt", 64, true);
  if (!IsoTime::parse(capturedAt)) throw HttpError(400, "capturedAt must be a date-time");
  const auto activeApp = textPart(parts, "activeApp", 512, false);
  const auto timezone = textPart(parts, "timezone", 64, false);
  if (timezone && !isTimezoneName(*timezone)) throw HttpError(400, "timezone must be a time-zone name");

  const auto file = parts.find("file");
  if (file == parts.end()) throw HttpError(400, "file is required");
  const FormPart& upload = *file->second;
  if (!upload.isFile()) throw HttpError(400, "file must be a file part");
  if (upload.size == 0) throw HttpError(400, "file is empty");
  if (upload.data.compare(0, kPngSignature.size(), kPngSignature) != 0) {
    throw HttpError(400, "file must be a PNG image");
  }

  m_timeLogs.checkTakesUploads(userId, timeLogId);
  ScreenshotRecord record;
  record.id = RandomSource::uuid();
  record.capturedAt = capturedAt;
  record.activeApp = activeApp;
  record.timezone = timezone;
  record.fileName = BodyFields::isUtf8(upload.filename) ? upload.filename : std::string("(not UTF-8)");
  record.contentType = BodyFields::isUtf8(upload.contentType) ? upload.contentType : std::string();
  record.size = upload.size;
  record.receivedAt = m_clock.now();
  record.storedPath = m_files.save(timeLogId, record.id, *upload.file);
  const std::string screenshotId = record.id;
  m_timeLogs.addScreenshot(userId, timeLogId, std::move(record));
  m_envelope.success(
      response, 201, "Screenshot uploaded",
      Json{{"screenshot",
            Json{{"id", screenshotId}, {"timeLogId", timeLogId}, {"capturedAt", capturedAt}, {"size", upload.size}}}});
}

}  // namespace vantrel::devservice
