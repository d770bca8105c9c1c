#pragma once

#include "shell/network_reachability.h"

#include <stdexcept>

namespace vantrel::test {

// A network a test switches on and off; `broken` makes the query fail.
class FixedReachability final : public NetworkReachability {
 public:
  QList<ConnectionKind> kinds{ConnectionKind::wifi};
  bool broken = false;
  int queries = 0;

  QCoro::Task<QList<ConnectionKind>> currentKinds() override {
    ++queries;
    if (broken) throw std::runtime_error("reachability unavailable");
    // A copy: g++ 12 moves a member named in co_return, which would leave the network empty after one query.
    QList<ConnectionKind> now = kinds;
    co_return now;
  }

  // Changes the connection and announces it, as the platform would.
  void change(QList<ConnectionKind> now) {
    kinds = std::move(now);
    emit kindsChanged(kinds);
  }
};

}  // namespace vantrel::test
