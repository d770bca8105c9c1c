#pragma once

#include "clock.h"
#include "json.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel::devservice {

enum class SignInState { Pending, Approved, Denied, Consumed, Expired };

// The device sign-ins in progress: the desktop app starts one and polls it with its device code; a person approves or
// denies it on the approval page by its user code.
class DeviceSignIns {
 public:
  static constexpr std::chrono::seconds kLifetime{600};
  static constexpr std::chrono::seconds kPollInterval{3};

  struct Started {
    std::string deviceCode;
    std::string userCode;
  };

  struct View {
    std::string userCode;
    std::string deviceName;
    SignInState state = SignInState::Pending;
    TimePoint expiresAt;
  };

  enum class PollAnswer { Pending, Approved, Expired, Consumed };
  enum class Decision { Done, Unknown, NotPending };

  DeviceSignIns(const Clock& clock, bool autoApprove);

  Started start(std::string deviceName);

  // Approved is answered once: the caller hands out the token, and later polls answer Consumed. A denial reads as
  // Expired, as does the deadline. Throws a 404 HttpError for a device code this service never issued.
  PollAnswer poll(const std::string& deviceCode);

  std::optional<View> find(std::string_view userCode) const;
  Decision approve(std::string_view userCode) { return decide(userCode, SignInState::Approved); }
  Decision deny(std::string_view userCode) { return decide(userCode, SignInState::Denied); }

  // The approval page puts a fresh random token in each form it shows; a decision is taken only with one of the
  // tokens shown for that very sign-in, once. A page on another site cannot read it, so cannot forge the form.
  std::optional<std::string> issueFormToken(std::string_view userCode);
  bool redeemFormToken(std::string_view userCode, std::string_view token);

  std::vector<View> list() const;
  // Whether any sign-in has been approved since the start (or the last reset): until then nobody is signed in, even
  // though the demo user's profile exists.
  bool anyApproved() const;
  void reset();
  // The sign-ins as the state file keeps them: a device code only as its hash, since whoever holds one collects the
  // token; the approval page's form tokens not at all. restore() throws a StateError for a bad document.
  Json snapshot() const;
  void restore(const Json& state);

  // "abcd efgh", "ABCDEFGH" and "ABCD-EFGH" name the same sign-in; anything else names none.
  static std::optional<std::string> normaliseUserCode(std::string_view text);
  static const char* stateName(SignInState state);

 private:
  struct Entry {
    std::string userCode;
    std::string deviceName;
    SignInState state = SignInState::Pending;
    TimePoint expiresAt;
    std::vector<std::string> formTokens;
  };

  static std::string deviceCodeHash(std::string_view deviceCode);

  // Lookups also move a sign-in past its deadline to expired, which is why the entries are mutable.
  Entry* entryFor(std::string_view userCode) const;
  void expireIfDue(Entry& entry) const;
  Decision decide(std::string_view userCode, SignInState decision);

  const Clock& m_clock;
  const bool m_autoApprove;
  mutable std::mutex m_mutex;
  mutable std::unordered_map<std::string, Entry> m_byDeviceCode;  // by deviceCodeHash()
  bool m_anyApproved = false;
};

}  // namespace vantrel::devservice
