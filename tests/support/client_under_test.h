#pragma once

#include "api/api_client.h"
#include "api/proxy_sign_in.h"
#include "memory_proxy_logins.h"
#include "memory_token_store.h"
#include "virtual_time.h"

namespace vantrel::test {

// A fresh API client against an origin, with its tokens and proxy login in memory and its timers on virtual time.
struct ClientUnderTest {
  explicit ClientUnderTest(const QString& origin) : client(origin, tokens, proxySignIn, time, time) {}

  VirtualTime time;
  MemoryTokenStore tokens;
  MemoryProxyLogins proxyLogins;
  ProxySignIn proxySignIn{proxyLogins, time};
  ApiClient client;
};

}  // namespace vantrel::test
