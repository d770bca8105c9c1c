#include "sampling_outbox.h"

#include "api/api_error.h"
#include "api/http_client_error.h"
#include "core/clock.h"
#include "core/date_time_forms.h"
#include "core/logger.h"
#include "core/outcome.h"
#include "shell/storage_service.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QPointer>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("SamplingOutbox");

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

SamplingOutbox::SamplingOutbox(StorageService& storage, const Clock& clock, TrackingApi& api, QObject* parent)
    : QObject(parent), m_storage(storage), m_clock(clock), m_api(api) {}

bool SamplingOutbox::worthRetrying(const StepFailure& failure) {
  if (const auto refused = failure.errorAs<ApiError>()) {
    const int status = refused->status();
    return status < 400 || status >= 500 || status == 401 || status == 408 || status == 429;
  }
  return failure.errorAs<HttpClientError>().has_value();
}

void SamplingOutbox::keepWindow(const QString& timeLogId, const ActivityWindow& window) {
  Pending pending = load();
  pending.windows.append({timeLogId, window});
  trimOldest(pending.windows, "activity windows");
  save(pending);
}

void SamplingOutbox::keepScreenshot(const ScreenshotUpload& upload) {
  Pending pending = load();
  pending.screenshots.append(upload);
  trimOldest(pending.screenshots, "screenshots");
  save(pending);
}

bool SamplingOutbox::isEmpty() const {
  const Pending pending = load();
  return pending.windows.isEmpty() && pending.screenshots.isEmpty();
}

QSet<QString> SamplingOutbox::files() const {
  QSet<QString> files;
  for (const ScreenshotUpload& upload : load().screenshots) files.insert(upload.filePath);
  return files;
}

QCoro::Task<> SamplingOutbox::sendAll() {
  if (m_sending) co_return;
  m_sending = true;
  const QPointer<SamplingOutbox> self(this);
  for (;;) {
    const Pending pending = load();
    if (!pending.windows.isEmpty()) {
      const auto [timeLogId, window] = pending.windows.first();
      QList<ActivityWindow> windows{window};
      const auto sent = co_await attempt(m_api.sendActivities(timeLogId, std::move(windows)));
      if (!self) co_return;
      if (!sent && worthRetrying(sent)) break;
      if (!sent) log(kTag, u"pending activity window dropped: " % sent.error());
      removeWindow(timeLogId, window);
    } else if (!pending.screenshots.isEmpty()) {
      const ScreenshotUpload upload = pending.screenshots.first();
      if (QFileInfo(upload.filePath).isFile()) {
        const auto sent = co_await attempt(m_api.uploadScreenshot(upload));
        if (!self) co_return;
        if (!sent && worthRetrying(sent)) break;
        if (!sent) log(kTag, u"pending screenshot dropped: " % sent.error());
      } else {
        log(kTag, u"pending screenshot dropped: its file is gone: " % upload.filePath);
      }
      removeScreenshot(upload.filePath);
    } else {
      break;
    }
  }
  m_sending = false;
  emit sendingEnded();
}

QCoro::Task<> SamplingOutbox::sendAllWhenFree() {
  while (m_sending) co_await qCoro(this, &SamplingOutbox::sendingEnded);
  co_await sendAll();
}

SamplingOutbox::Pending SamplingOutbox::load() const {
  Pending pending;
  const auto stored = m_storage.getString(kKey);
  if (!stored || stored->isEmpty()) return pending;
  Json value;
  try {
    value = JsonFields::parseObject(stored->toUtf8());
  } catch (const std::exception&) {
    log(kTag, QStringLiteral("pending samples decode failed: unreadable value"));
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
  return pending;
}

void SamplingOutbox::save(const Pending& pending) {
  if (pending.windows.isEmpty() && pending.screenshots.isEmpty()) {
    m_storage.remove(kKey);
    return;
  }
  Json windows = Json::array();
  for (const auto& [timeLogId, window] : pending.windows) windows.push_back(windowJson(timeLogId, window));
  Json screenshots = Json::array();
  for (const ScreenshotUpload& upload : pending.screenshots) screenshots.push_back(screenshotJson(upload));
  const Json value{{"windows", std::move(windows)}, {"screenshots", std::move(screenshots)}};
  m_storage.setString(kKey, QString::fromStdString(value.dump()));
}

void SamplingOutbox::removeWindow(const QString& timeLogId, const ActivityWindow& window) {
  Pending pending = load();
  const auto same = [&](const std::pair<QString, ActivityWindow>& entry) {
    return entry.first == timeLogId && entry.second.windowStart == window.windowStart &&
           entry.second.windowEnd == window.windowEnd;
  };
  const auto found = std::find_if(pending.windows.begin(), pending.windows.end(), same);
  if (found == pending.windows.end()) return;
  pending.windows.erase(found);
  save(pending);
}

void SamplingOutbox::removeScreenshot(const QString& filePath) {
  Pending pending = load();
  const auto found = std::find_if(pending.screenshots.begin(), pending.screenshots.end(),
                                  [&](const ScreenshotUpload& upload) { return upload.filePath == filePath; });
  if (found == pending.screenshots.end()) return;
  pending.screenshots.erase(found);
  save(pending);
}

}  // namespace vantrel
