#include "sampling_outbox.h"

#include "api/api_error.h"
#include "core/clock.h"
#include "core/date_time_forms.h"
#include "core/error_reporting.h"
#include "core/logger.h"
#include "core/outcome.h"
#include "core/signal_wait.h"
#include "core/timers.h"
#include "send_failure.h"
#include "shell/storage_service.h"

#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

namespace vantrel {
namespace {

// The tracker's lines keep one tag, whichever of its parts writes them: a reader of the log filters by it.
const QString kTag = QStringLiteral("TrackerProvider");
const QString kWindowFailed = QStringLiteral("submit activities failed: ");
const QString kScreenshotFailed = QStringLiteral("upload screenshot failed: ");
const QString kStopFailed = QStringLiteral("stop tracking failed: ");
const QString kSubmitFailed = QStringLiteral("submit timesheet failed: ");

Json windowJson(const QString& timeLogId, const ActivityWindow& window) {
  return Json{{"timeLogId", timeLogId.toStdString()}, {"window", window.toJson()}};
}

Json screenshotJson(const ScreenshotUpload& upload) {
  return Json{{"timeLogId", upload.timeLogId.toStdString()},
              {"filePath", upload.filePath.toStdString()},
              {"capturedAt", DateTimeForms::local(upload.capturedAt).toStdString()},
              {"activeApp", JsonFields::textOrNull(upload.activeApp)},
              {"timezone", upload.timezone.toStdString()}};
}

template <class T>
void trimOldest(QList<T>& list, const char* what) {
  if (list.size() <= SamplingOutbox::kMaxEach) return;
  const qsizetype dropped = list.size() - SamplingOutbox::kMaxEach;
  list.remove(0, dropped);
  log(kTag, u"too many pending " % QLatin1String(what) % u": the oldest " % QString::number(dropped) % u" dropped");
}

}  // namespace

SamplingOutbox::SamplingOutbox(StorageService& storage, const Clock& clock, Timers& timers, TrackingApi& api,
                               QObject* parent)
    : QObject(parent), m_storage(storage), m_clock(clock), m_timers(timers), m_api(api) {}

SamplingOutbox::~SamplingOutbox() = default;

QCoro::Task<bool> SamplingOutbox::sendWindow(QString timeLogId, ActivityWindow window) {
  Pending pending = load();
  pending.windows.append({timeLogId, window});
  trimOldest(pending.windows, "activity windows");
  const QPointer<SamplingOutbox> self(this);
  const bool kept = co_await save(pending);
  if (self) sendSoon();
  co_return kept;
}

QCoro::Task<bool> SamplingOutbox::sendScreenshot(ScreenshotUpload upload) {
  Pending pending = load();
  pending.screenshots.append(upload);
  trimOldest(pending.screenshots, "screenshots");
  const QPointer<SamplingOutbox> self(this);
  const bool kept = co_await save(pending);
  if (self) sendSoon();
  co_return kept;
}

QCoro::Task<bool> SamplingOutbox::close(QString timeLogId, bool stop, bool submit) {
  Pending pending = load();
  const auto same = std::find_if(pending.closings.begin(), pending.closings.end(),
                                 [&timeLogId](const Closing& closing) { return closing.timeLogId == timeLogId; });
  if (same == pending.closings.end()) {
    pending.closings.append(Closing{timeLogId, stop, submit});
  } else {
    same->stop = same->stop || stop;
    same->submit = same->submit || submit;
  }
  const QPointer<SamplingOutbox> self(this);
  const bool kept = co_await save(pending);
  if (self) sendSoon();
  co_return kept;
}

void SamplingOutbox::holdStops(bool held) {
  if (held == m_stopsHeld) return;
  m_stopsHeld = held;
  if (!held) sendSoon();
}

QCoro::Task<> SamplingOutbox::dropStops() {
  Pending pending = load();
  bool dropped = false;
  for (Closing& closing : pending.closings) dropped = std::exchange(closing.stop, false) || dropped;
  pending.closings.removeIf([](const Closing& closing) { return !closing.stop && !closing.submit; });
  if (dropped) co_await save(pending);
}

void SamplingOutbox::sendSoon() {
  // What came in while a round runs may come after the entry the round fails at: a round goes again for it.
  if (m_sending) {
    m_sendAgain = true;
    return;
  }
  const Pending pending = load();
  if (pending.windows.isEmpty() && pending.screenshots.isEmpty() && pending.closings.isEmpty()) return;
  startDetached(sendAll(), kTag);
}

QCoro::Task<> SamplingOutbox::sendWithin(std::chrono::milliseconds bound) {
  sendSoon();
  if (m_sending) co_await signalWithin(this, &SamplingOutbox::roundEnded, m_timers, bound);
}

void SamplingOutbox::count(const Pending& pending) const {
  Waiting waiting;
  waiting.samples = int(pending.windows.size() + pending.screenshots.size());
  for (const Closing& closing : pending.closings) {
    waiting.stops += closing.stop ? 1 : 0;
    waiting.submissions += closing.submit ? 1 : 0;
  }
  m_waiting = waiting;
}

QCoro::Task<> SamplingOutbox::sendAll() {
  if (m_sending) co_return;
  m_sending = true;
  emit changed();
  const QPointer<SamplingOutbox> self(this);
  // Whatever ends the round (a failure no one expected included), the next one may start.
  const auto roundOver = qScopeGuard([this, self] {
    if (!self) return;
    m_sending = false;
    const bool waits = m_waiting.samples + m_waiting.stops + m_waiting.submissions > 0;
    const bool retry = m_holdup && m_retryByItself && waits;
    m_retry = retry ? m_timers.singleShot(kRetryAfter, [this] { sendSoon(); }) : nullptr;
    emit changed();
    emit roundEnded();
    if (std::exchange(m_sendAgain, false)) sendSoon();
  });
  while (co_await sendOldest()) {
    if (!self) co_return;
  }
}

QCoro::Task<bool> SamplingOutbox::sendOldest() {
  const QPointer<SamplingOutbox> self(this);
  const Pending pending = load();
  // A stop goes first: until the service has it, the time log counts hours no one works.
  const auto stop = std::find_if(pending.closings.begin(), pending.closings.end(),
                                 [this](const Closing& closing) { return closing.stop && !m_stopsHeld; });
  if (stop != pending.closings.end()) {
    const QString timeLogId = stop->timeLogId;
    const auto stopped = co_await attempt(m_api.stop());
    if (!self || !goesOn(stopped, kStopFailed)) co_return false;
    // Refused: the service has no open time log, so it is stopped already.
    co_await closed(timeLogId, false);
    co_return self != nullptr;
  }
  if (!pending.windows.isEmpty()) {
    const QString timeLogId = pending.windows.first().first;
    const ActivityWindow window = pending.windows.first().second;
    QList<ActivityWindow> windows{window};
    const auto sent = co_await attempt(m_api.sendActivities(timeLogId, std::move(windows)));
    if (!self || !goesOn(sent, kWindowFailed)) co_return false;
    co_await removeWindow(timeLogId, window);
    co_return self != nullptr;
  }
  if (!pending.screenshots.isEmpty()) {
    const ScreenshotUpload upload = pending.screenshots.first();
    if (QFileInfo(upload.filePath).isFile()) {
      const auto sent = co_await attempt(m_api.uploadScreenshot(upload));
      if (!self || !goesOn(sent, kScreenshotFailed)) co_return false;
      if (!sent.failed()) emit screenshotTaken(upload.filePath);
    } else {
      log(kTag, u"pending screenshot dropped: its file is gone: " % upload.filePath);
    }
    co_await removeScreenshot(upload.filePath);
    co_return self != nullptr;
  }
  // A submission goes last, once its stop and its samples have: the service takes no sample of a submitted time log,
  // and refuses to submit one still counting.
  const auto submission = std::find_if(pending.closings.begin(), pending.closings.end(),
                                       [](const Closing& closing) { return closing.submit && !closing.stop; });
  if (submission == pending.closings.end()) co_return false;
  const QString timeLogId = submission->timeLogId;
  const auto sent = co_await attempt(m_api.submit(timeLogId));
  if (!self || !goesOn(sent, kSubmitFailed)) co_return false;
  if (sent.failed()) emit closingRefused(u"Vantrel did not take the timesheet: " % sent.error());
  co_await closed(timeLogId, true);
  co_return self != nullptr;
}

bool SamplingOutbox::goesOn(const StepFailure& failure, const QString& what) {
  if (!failure.failed()) {
    // The service takes them again: nothing holds the rest back.
    if (m_holdup) {
      m_holdup.reset();
      emit changed();
    }
    return true;
  }
  log(kTag, what % failure.error(), failure.error(), failure.trace());
  if (SendFailure::worthRetrying(failure)) {
    // Refused for the sign-in, which the client could not renew: only the user's next sign-in changes that.
    const auto refused = failure.errorAs<ApiError>();
    m_retryByItself = !refused || refused->status() != 401;
    const QString holdup = SendFailure::holdup(failure);
    if (m_holdup != holdup) {
      m_holdup = holdup;
      emit changed();
    }
    return false;
  }
  log(kTag, QStringLiteral("the service refused it for good: not sent again"));
  return true;
}

SamplingOutbox::Pending SamplingOutbox::load() const {
  Pending pending;
  const auto stored = m_storage.getString(kKey);
  if (!stored || stored->isEmpty()) {
    count(pending);
    return pending;
  }
  Json value;
  try {
    value = JsonFields::parseObject(stored->toUtf8());
  } catch (const std::exception&) {
    log(kTag, QStringLiteral("pending samples decode failed: unreadable value"));
    count(pending);
    return pending;
  }
  const QDateTime now = m_clock.now();
  // An entry that cannot be read is skipped alone: the others are still worth sending.
  if (const Json* windows = JsonFields::optionalArray(value, "windows")) {
    for (const Json& entry : *windows) {
      try {
        JsonFields::requireObject(entry, "a pending window");
        const Json* window = JsonFields::optionalObject(entry, "window");
        const QString timeLogId = JsonFields::string(entry, "timeLogId", QString());
        if (window && !timeLogId.isEmpty()) pending.windows.append({timeLogId, ActivityWindow::fromJson(*window, now)});
      } catch (const std::exception&) {
        log(kTag, QStringLiteral("a pending activity window could not be read"));
      }
    }
  }
  if (const Json* screenshots = JsonFields::optionalArray(value, "screenshots")) {
    for (const Json& entry : *screenshots) {
      try {
        JsonFields::requireObject(entry, "a pending screenshot");
        ScreenshotUpload upload{
            JsonFields::string(entry, "timeLogId", QString()), JsonFields::dateTimeLenient(entry, "capturedAt", now),
            JsonFields::optionalString(entry, "activeApp"), JsonFields::string(entry, "timezone", QString()),
            JsonFields::string(entry, "filePath", QString())};
        if (!upload.timeLogId.isEmpty() && !upload.filePath.isEmpty()) pending.screenshots.append(upload);
      } catch (const std::exception&) {
        log(kTag, QStringLiteral("a pending screenshot could not be read"));
      }
    }
  }
  if (const Json* closings = JsonFields::optionalArray(value, "closings")) {
    for (const Json& entry : *closings) {
      try {
        JsonFields::requireObject(entry, "a pending closing");
        Closing closing{JsonFields::string(entry, "timeLogId", QString()), JsonFields::boolean(entry, "stop", false),
                        JsonFields::boolean(entry, "submit", false)};
        if (!closing.timeLogId.isEmpty() && (closing.stop || closing.submit)) pending.closings.append(closing);
      } catch (const std::exception&) {
        log(kTag, QStringLiteral("a pending closing could not be read"));
      }
    }
  }
  count(pending);
  return pending;
}

QCoro::Task<bool> SamplingOutbox::save(const Pending& pending) {
  count(pending);
  // The stored value changes at once; the task completes when the file holding it is written.
  emit changed();
  if (pending.windows.isEmpty() && pending.screenshots.isEmpty() && pending.closings.isEmpty()) {
    return m_storage.remove(kKey);
  }
  Json windows = Json::array();
  for (const auto& [timeLogId, window] : pending.windows) windows.push_back(windowJson(timeLogId, window));
  Json screenshots = Json::array();
  for (const ScreenshotUpload& upload : pending.screenshots) screenshots.push_back(screenshotJson(upload));
  Json closings = Json::array();
  for (const Closing& closing : pending.closings) {
    closings.push_back(
        Json{{"timeLogId", closing.timeLogId.toStdString()}, {"stop", closing.stop}, {"submit", closing.submit}});
  }
  const Json value{
      {"windows", std::move(windows)}, {"screenshots", std::move(screenshots)}, {"closings", std::move(closings)}};
  return m_storage.setString(kKey, QString::fromStdString(value.dump()));
}

QCoro::Task<> SamplingOutbox::removeWindow(QString timeLogId, ActivityWindow window) {
  Pending pending = load();
  const auto same = [&](const std::pair<QString, ActivityWindow>& entry) {
    return entry.first == timeLogId && entry.second.windowStart == window.windowStart &&
           entry.second.windowEnd == window.windowEnd;
  };
  const auto found = std::find_if(pending.windows.begin(), pending.windows.end(), same);
  if (found == pending.windows.end()) co_return;
  pending.windows.erase(found);
  co_await save(pending);
}

QCoro::Task<> SamplingOutbox::removeScreenshot(QString filePath) {
  Pending pending = load();
  const auto found = std::find_if(pending.screenshots.begin(), pending.screenshots.end(),
                                  [&](const ScreenshotUpload& upload) { return upload.filePath == filePath; });
  if (found == pending.screenshots.end()) co_return;
  pending.screenshots.erase(found);
  co_await save(pending);
}

QCoro::Task<> SamplingOutbox::closed(QString timeLogId, bool submitted) {
  Pending pending = load();
  const auto same = std::find_if(pending.closings.begin(), pending.closings.end(),
                                 [&timeLogId](const Closing& closing) { return closing.timeLogId == timeLogId; });
  if (same == pending.closings.end()) co_return;
  same->stop = false;
  // A submission asked for while the stop was on its way stays.
  if (submitted) same->submit = false;
  if (!same->submit) pending.closings.erase(same);
  co_await save(pending);
}

}  // namespace vantrel
