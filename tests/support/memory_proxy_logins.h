#pragma once

#include "api/proxy_login.h"

namespace vantrel::test {

// The proxy login kept in memory, for tests of the HTTP layer: what a run kept, and what the next run reads back.
class MemoryProxyLogins final : public ProxyLoginStore {
 public:
  std::optional<ProxyLogin> kept;
  int saves = 0;

  QCoro::Task<std::optional<ProxyLogin>> load() override { co_return kept; }
  QCoro::Task<> save(ProxyLogin login) override {
    kept = std::move(login);
    ++saves;
    co_return;
  }
};

}  // namespace vantrel::test
