#pragma once

#include "api/proxy_login.h"

#include <QString>

namespace vantrel {

class StorageService;
class TokenProtector;

// Keeps the proxy login in the preferences, sealed with the tokens' key as one value: where the keychain keeps that
// key, the login opens only under this user's login, and a sign-out, which forgets the key, takes it along.
class ProxyLoginVault final : public ProxyLoginStore {
 public:
  static inline const QString kKey = QStringLiteral("proxy_login");

  ProxyLoginVault(StorageService& storage, TokenProtector& protector) : m_storage(storage), m_protector(protector) {}

  QCoro::Task<std::optional<ProxyLogin>> load() override;
  QCoro::Task<> save(ProxyLogin login) override;

 private:
  StorageService& m_storage;
  TokenProtector& m_protector;
};

}  // namespace vantrel
