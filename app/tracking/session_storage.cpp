#include "session_storage.h"

#include "core/clock.h"
#include "core/logger.h"
#include "shell/storage_service.h"

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("SessionStorage");

}  // namespace

QCoro::Task<> SessionStorage::save(LiveSession session) {
  const QString text = QString::fromStdString(session.toJson().dump());
  co_await m_storage.setString(kKey, text);
}

std::optional<LiveSession> SessionStorage::load() const {
  const auto stored = m_storage.getString(kKey);
  if (!stored || stored->isEmpty()) return std::nullopt;
  try {
    return LiveSession::fromJson(JsonFields::parseObject(stored->toUtf8()), m_clock.now());
  } catch (const JsonReadError& error) {
    // The reader's errors name keys and types only; the stored text itself stays out of the log.
    log(kTag, u"live session decode failed: " % QString::fromUtf8(error.what()));
  } catch (const std::exception&) {
    // Any other error's text may quote the value it choked on.
    log(kTag, QStringLiteral("live session decode failed: unreadable value"));
  }
  return std::nullopt;
}

QCoro::Task<> SessionStorage::clear() {
  co_await m_storage.remove(kKey);
}

}  // namespace vantrel
