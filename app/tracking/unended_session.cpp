#include "unended_session.h"

#include "api/api_error.h"
#include "core/logger.h"
#include "tracking_api.h"

#include <QPointer>
#include <QRegularExpression>

namespace vantrel {
namespace {

// The tracker's lines keep one tag, whichever of its parts writes them: a reader of the log filters by it.
const QString kTag = QStringLiteral("TrackerProvider");

}  // namespace

std::optional<QString> unendedTimeLogOf(const StepFailure& failure) {
  const std::optional<ApiError> error = failure.errorAs<ApiError>();
  if (!error) return std::nullopt;
  const QString text = error->message().toLower();
  if (!text.contains(u"already have") || !text.contains(u"timer")) return std::nullopt;
  static const QRegularExpression uuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
  const QRegularExpressionMatch match = uuid.match(text);
  return match.hasMatch() ? match.captured(0) : QStringLiteral("unknown");
}

UnendedSession::UnendedSession(TrackingApi& api, QObject* parent) : QObject(parent), m_api(api) {}

bool UnendedSession::offerIfRefused(const StepFailure& failure, const std::optional<LiveSession>& kept) {
  const std::optional<QString> unended = unendedTimeLogOf(failure);
  if (!unended) return false;
  m_timeLogId = unended;
  // A record of another time log would put the wrong project and start on the banner.
  const bool keptIsOpen = kept && kept->timeLogId && (*unended == u"unknown" || *unended == *kept->timeLogId);
  m_record = keptIsOpen ? kept : std::nullopt;
  m_foundAtStart = false;
  emit changed();
  return true;
}

void UnendedSession::offerLeft(const LiveSession& record) {
  m_timeLogId = record.timeLogId;
  m_record = record;
  m_foundAtStart = true;
  emit changed();
}

void UnendedSession::dismiss() {
  if (!m_timeLogId) return;
  m_timeLogId.reset();
  m_record.reset();
  emit changed();
}

std::optional<QString> UnendedSession::takeOver() {
  const std::optional<QString> named = std::exchange(m_timeLogId, std::nullopt);
  m_record.reset();
  m_busy = true;
  emit changed();
  if (named && *named == u"unknown") return std::nullopt;
  return named;
}

QCoro::Task<std::optional<QString>> UnendedSession::resume() {
  const std::optional<QString> named = takeOver();
  const auto sent = co_await attempt(m_api.resume());
  if (!sent) log(kTag, u"resuming unended session failed: " % sent.error(), sent.error(), sent.trace());
  co_return named;
}

QCoro::Task<> UnendedSession::stop() {
  takeOver();
  const auto sent = co_await attempt(m_api.stop());
  if (!sent) log(kTag, u"ending unended session failed: " % sent.error(), sent.error(), sent.trace());
}

void UnendedSession::settle() {
  if (!m_busy) return;
  m_busy = false;
  emit changed();
}

}  // namespace vantrel
