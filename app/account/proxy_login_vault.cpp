#include "proxy_login_vault.h"

#include "core/json_fields.h"
#include "shell/storage_service.h"
#include "token_protector.h"

namespace vantrel {
namespace {

// Far above any proxy's name, user name and password together; a longer value is not ours.
constexpr qsizetype kMaxSealedSize = 16 * 1024;

}  // namespace

QCoro::Task<std::optional<ProxyLogin>> ProxyLoginVault::load() {
  const auto stored = m_storage.getString(kKey);
  if (!stored || stored->size() > kMaxSealedSize) co_return std::nullopt;
  if (!co_await m_protector.reachKey()) co_return std::nullopt;
  const auto opened = m_protector.unprotect(*stored);
  if (!opened) co_return std::nullopt;
  try {
    const Json value = JsonFields::parseObject(opened->toUtf8());
    const auto proxy = JsonFields::optionalString(value, "proxy");
    const auto user = JsonFields::optionalString(value, "user");
    const auto password = JsonFields::optionalString(value, "password");
    if (!proxy || !user || !password || proxy->isEmpty() || user->isEmpty()) co_return std::nullopt;
    co_return ProxyLogin{*proxy, *user, *password};
  } catch (const JsonReadError&) {
    // What does not read as a login is never shown or logged: it may hold the password.
    co_return std::nullopt;
  }
}

QCoro::Task<> ProxyLoginVault::save(ProxyLogin login) {
  const Json value = {{"proxy", login.proxy.toStdString()},
                      {"user", login.user.toStdString()},
                      {"password", login.password.toStdString()}};
  const QString sealed = co_await m_protector.protect(JsonFields::toQString(value.dump()));
  co_await m_storage.setString(kKey, sealed);
}

}  // namespace vantrel
