#pragma once

#include "channels/channel_value.h"
#include "channels/method_response.h"
#include "channels/method_result.h"

#include <QTest>

#include <string>
#include <vector>

namespace vantrel::channels {

// Readable QCOMPARE failures.
inline char* toString(const ChannelValue& value) {
  return qstrdup(value.describe().c_str());
}
inline char* toString(const MethodResponse& response) {
  return qstrdup(response.describe().c_str());
}

namespace test {

// Everything one caller was answered, in order.
struct Replies {
  std::vector<MethodResponse> received;

  ReplyHandler handler() {
    return [this](MethodResponse response) { received.push_back(std::move(response)); };
  }
  // The single answer; an answer no handler gives when there were none or several, so that the comparison
  // fails and says so.
  MethodResponse only() const {
    if (received.size() == 1) return received.front();
    return MethodResponse::failure({"test", "expected one answer, got " + std::to_string(received.size()), {}});
  }
};

}  // namespace test
}  // namespace vantrel::channels
