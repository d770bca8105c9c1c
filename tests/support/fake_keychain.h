#pragma once

#include "account/keychain.h"
#include "core/timers.h"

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
//   keychain.silenceOn = &time;     // an unanswered call says so after the real keychain's 3 s, on these timers
//   keychain.callsInFlight          // calls not answered yet
struct FakeKeychain final : Keychain {
  std::optional<QByteArray> secret;
  int unansweredCalls = 0;
  bool refusesWrites = false;
  Timers* silenceOn = nullptr;
  int reads = 0;
  int callsInFlight = 0;

  QCoro::Task<Entry> read() override {
    ++reads;
    const bool silent = co_await unanswered();
    if (silent) co_return Entry{Answer::NoAnswer};
    if (secret) co_return Entry{Answer::Found, *secret};
    co_return Entry{Answer::NotFound};
  }

  QCoro::Task<bool> write(QByteArray value) override {
    const bool silent = co_await unanswered();
    if (silent || refusesWrites) co_return false;
    secret = value;
    co_return true;
  }

  QCoro::Task<bool> remove() override {
    const bool silent = co_await unanswered();
    if (silent) co_return false;
    secret.reset();
    co_return true;
  }

 private:
  // Answers from the event loop, as the real one answers over D-Bus.
  QCoro::Task<bool> unanswered() {
    ++callsInFlight;
    const bool silent = unansweredCalls != 0;
    if (unansweredCalls > 0) --unansweredCalls;
    if (silent && silenceOn) {
      co_await silenceOn->sleep(std::chrono::seconds(3));
    } else {
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    --callsInFlight;
    co_return silent;
  }
};

}  // namespace vantrel::test
