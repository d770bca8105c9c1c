#pragma once

#include "activity_window.h"
#include "core/one_at_a_time.h"
#include "time_log.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

class ApiClient;

// One screenshot file as the service receives it.
struct ScreenshotUpload {
  QString timeLogId;
  QDateTime capturedAt;
  // Left out when unknown or empty.
  std::optional<QString> activeApp;
  // Left out when empty.
  QString timezone;
  QString filePath;
};

// The time-log endpoints of the service. Each throws ApiError when the call fails (its text holds the service's
// message) and JsonReadError when the answer cannot be read.
//
// Pause, resume and stop name no time log: the service applies them to the user's open one, so they must reach it in
// the order they were made. The requests go one after the other: a pause tapped while a resume is on its way, or a
// start right after a stop, is sent only when the one before it has been answered (or has failed).
class TrackingApi {
 public:
  explicit TrackingApi(ApiClient& apiClient) : m_apiClient(apiClient) {}

  QCoro::Task<TimeLogEnvelope> start(QString projectId);
  QCoro::Task<> pause();
  QCoro::Task<> resume();
  QCoro::Task<> stop();
  QCoro::Task<> submit(QString timeLogId);
  QCoro::Task<> sendActivities(QString timeLogId, QList<ActivityWindow> windows);
  QCoro::Task<> uploadScreenshot(ScreenshotUpload upload);

  // Sent with every sample: a sample the service took but whose answer never arrived (a time-out, a kill) goes
  // again, and the service answers the repeat without keeping it twice. The key is the sample's content, hashed.
  static inline const QString kIdempotencyKey = QStringLiteral("Idempotency-Key");
  static QString idempotencyKey(const QByteArray& content);

 private:
  // A POST whose answer is read as the plain envelope and otherwise ignored.
  QCoro::Task<> post(QString path, std::optional<Json> body);

  ApiClient& m_apiClient;
  OneAtATime m_inOrder;
};

}  // namespace vantrel
