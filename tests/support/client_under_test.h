#pragma once

#include "api/api_client.h"
#include "memory_token_store.h"
#include "virtual_time.h"

namespace vantrel::test {

// A fresh API client against an origin, with its tokens in memory and its timers on virtual time.
struct ClientUnderTest {
  explicit ClientUnderTest(const QString& origin) : client(origin, tokens, time, time) {}

  VirtualTime time;
  MemoryTokenStore tokens;
  ApiClient client;
};

}  // namespace vantrel::test
