#pragma once

#include "account/keychain.h"

#include <QCoroTimer>

#include <optional>

namespace vantrel::test {

// A keychain in memory that answers each call from the event loop, as the real one answers over D-Bus, or that
// does not answer, as a keychain daemon not up yet, locked or absent:
//
//   FakeKeychain keychain;
//   keychain.unansweredCalls = 1;   // the first call gets no answer, the next ones do
//   keychain.unansweredCalls = -1;  // no call is ever answered
//   keychain.refusesWrites = true;  // reads are answered, writes fail
struct FakeKeychain final : Keychain {
  std::optional<QByteArray> secret;
  int unansweredCalls = 0;
  bool refusesWrites = false;
  int reads = 0;

  QCoro::Task<Entry> read() override {
    ++reads;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (unanswered()) co_return Entry{Answer::NoAnswer};
    if (secret) co_return Entry{Answer::Found, *secret};
    co_return Entry{Answer::NotFound};
  }

  QCoro::Task<bool> write(QByteArray value) override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (unanswered() || refusesWrites) co_return false;
    secret = value;
    co_return true;
  }

  QCoro::Task<bool> remove() override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (unanswered()) co_return false;
    secret.reset();
    co_return true;
  }

 private:
  bool unanswered() {
    if (unansweredCalls == 0) return false;
    if (unansweredCalls > 0) --unansweredCalls;
    return true;
  }
};

}  // namespace vantrel::test
