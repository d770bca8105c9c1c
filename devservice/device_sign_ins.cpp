#include "device_sign_ins.h"

#include "base64_url.h"
#include "http_error.h"
#include "random_source.h"
#include "state_file.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

namespace vantrel::devservice {
namespace {

// Enough for a person reloading the page; older tokens give way to newer ones.
constexpr size_t kMaxFormTokens = 16;
// Finished sign-ins still answer their polls for a while, then are forgotten.
constexpr std::chrono::hours kRetention{1};

}  // namespace

DeviceSignIns::DeviceSignIns(const Clock& clock, bool autoApprove) : m_clock(clock), m_autoApprove(autoApprove) {}

DeviceSignIns::Started DeviceSignIns::start(std::string deviceName) {
  std::lock_guard lock(m_mutex);
  const TimePoint now = m_clock.now();
  std::erase_if(m_byDeviceCode, [&](const auto& item) { return item.second.expiresAt + kRetention < now; });
  Started started;
  started.deviceCode = RandomSource::token(32);
  do {
    started.userCode = RandomSource::userCode();
  } while (entryFor(started.userCode));
  Entry entry;
  entry.userCode = started.userCode;
  entry.deviceName = std::move(deviceName);
  entry.expiresAt = now + kLifetime;
  m_byDeviceCode.emplace(deviceCodeHash(started.deviceCode), std::move(entry));
  return started;
}

void DeviceSignIns::expireIfDue(Entry& entry) const {
  const bool open = entry.state == SignInState::Pending || entry.state == SignInState::Approved;
  if (open && m_clock.now() >= entry.expiresAt) {
    entry.state = SignInState::Expired;
    entry.formTokens.clear();
  }
}

DeviceSignIns::PollAnswer DeviceSignIns::poll(const std::string& deviceCode) {
  std::lock_guard lock(m_mutex);
  const auto found = m_byDeviceCode.find(deviceCodeHash(deviceCode));
  if (found == m_byDeviceCode.end()) throw HttpError(404, "Unknown device code");
  Entry& entry = found->second;
  expireIfDue(entry);
  if (entry.state == SignInState::Pending && m_autoApprove) {
    entry.state = SignInState::Approved;
    m_anyApproved = true;
  }
  switch (entry.state) {
    case SignInState::Pending:
      return PollAnswer::Pending;
    case SignInState::Approved:
      entry.state = SignInState::Consumed;
      entry.formTokens.clear();
      return PollAnswer::Approved;
    case SignInState::Consumed:
      return PollAnswer::Consumed;
    case SignInState::Denied:
    case SignInState::Expired:
      break;
  }
  return PollAnswer::Expired;
}

DeviceSignIns::Entry* DeviceSignIns::entryFor(std::string_view userCode) const {
  for (auto& [deviceCode, entry] : m_byDeviceCode) {
    if (entry.userCode == userCode) {
      expireIfDue(entry);
      return &entry;
    }
  }
  return nullptr;
}

std::optional<DeviceSignIns::View> DeviceSignIns::find(std::string_view userCode) const {
  const auto code = normaliseUserCode(userCode);
  if (!code) return std::nullopt;
  std::lock_guard lock(m_mutex);
  const Entry* entry = entryFor(*code);
  if (!entry) return std::nullopt;
  return View{entry->userCode, entry->deviceName, entry->state, entry->expiresAt};
}

DeviceSignIns::Decision DeviceSignIns::decide(std::string_view userCode, SignInState decision) {
  const auto code = normaliseUserCode(userCode);
  if (!code) return Decision::Unknown;
  std::lock_guard lock(m_mutex);
  Entry* entry = entryFor(*code);
  if (!entry) return Decision::Unknown;
  if (entry->state != SignInState::Pending) return Decision::NotPending;
  entry->state = decision;
  entry->formTokens.clear();
  if (decision == SignInState::Approved) m_anyApproved = true;
  return Decision::Done;
}

std::optional<std::string> DeviceSignIns::issueFormToken(std::string_view userCode) {
  const auto code = normaliseUserCode(userCode);
  if (!code) return std::nullopt;
  std::lock_guard lock(m_mutex);
  Entry* entry = entryFor(*code);
  if (!entry || entry->state != SignInState::Pending) return std::nullopt;
  if (entry->formTokens.size() == kMaxFormTokens) entry->formTokens.erase(entry->formTokens.begin());
  entry->formTokens.push_back(RandomSource::token(32));
  return entry->formTokens.back();
}

bool DeviceSignIns::redeemFormToken(std::string_view userCode, std::string_view token) {
  const auto code = normaliseUserCode(userCode);
  if (!code || token.empty()) return false;
  std::lock_guard lock(m_mutex);
  Entry* entry = entryFor(*code);
  if (!entry) return false;
  for (auto it = entry->formTokens.begin(); it != entry->formTokens.end(); ++it) {
    if (it->size() == token.size() && sodium_memcmp(it->data(), token.data(), token.size()) == 0) {
      entry->formTokens.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<DeviceSignIns::View> DeviceSignIns::list() const {
  std::lock_guard lock(m_mutex);
  std::vector<View> views;
  for (auto& [deviceCode, entry] : m_byDeviceCode) {
    expireIfDue(entry);
    views.push_back(View{entry.userCode, entry.deviceName, entry.state, entry.expiresAt});
  }
  std::sort(views.begin(), views.end(), [](const View& a, const View& b) { return a.expiresAt < b.expiresAt; });
  return views;
}

bool DeviceSignIns::anyApproved() const {
  std::lock_guard lock(m_mutex);
  return m_anyApproved;
}

void DeviceSignIns::reset() {
  std::lock_guard lock(m_mutex);
  m_byDeviceCode.clear();
  m_anyApproved = false;
}

std::string DeviceSignIns::deviceCodeHash(std::string_view deviceCode) {
  std::string hash(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                     reinterpret_cast<const unsigned char*>(deviceCode.data()), deviceCode.size(), nullptr, 0);
  return Base64Url::encode(hash);
}

Json DeviceSignIns::snapshot() const {
  std::lock_guard lock(m_mutex);
  Json entries = Json::array();
  for (const auto& [hash, entry] : m_byDeviceCode) {
    entries.push_back(Json{{"deviceCodeHash", hash},
                           {"userCode", entry.userCode},
                           {"deviceName", entry.deviceName},
                           {"state", stateName(entry.state)},
                           {"expiresAt", StateFields::time(entry.expiresAt)}});
  }
  return Json{{"anyApproved", m_anyApproved}, {"entries", std::move(entries)}};
}

void DeviceSignIns::restore(const Json& state) {
  const bool anyApproved = StateFields::boolean(state, "anyApproved");
  std::unordered_map<std::string, Entry> byDeviceCode;
  for (const Json& item : StateFields::arrayMember(state, "entries")) {
    Entry entry;
    const std::string hash = StateFields::string(item, "deviceCodeHash", 64);
    entry.userCode = StateFields::string(item, "userCode", 9);
    if (normaliseUserCode(entry.userCode) != entry.userCode) throw StateError("a sign-in has a malformed userCode");
    entry.deviceName = StateFields::string(item, "deviceName", 255);
    const std::string stateText = StateFields::string(item, "state", 16);
    bool known = false;
    for (const SignInState candidate : {SignInState::Pending, SignInState::Approved, SignInState::Denied,
                                        SignInState::Consumed, SignInState::Expired}) {
      if (stateText == stateName(candidate)) {
        entry.state = candidate;
        known = true;
      }
    }
    if (!known) throw StateError("a sign-in has an unknown state");
    entry.expiresAt = StateFields::time(item, "expiresAt");
    if (!byDeviceCode.emplace(hash, std::move(entry)).second) throw StateError("two sign-ins share a device code");
  }
  std::lock_guard lock(m_mutex);
  m_byDeviceCode = std::move(byDeviceCode);
  m_anyApproved = anyApproved;
}

std::optional<std::string> DeviceSignIns::normaliseUserCode(std::string_view text) {
  std::string letters;
  for (const char c : text) {
    if (c == '-' || c == ' ') continue;
    if (!std::isalpha(static_cast<unsigned char>(c)) || letters.size() == 8) return std::nullopt;
    letters += char(std::toupper(static_cast<unsigned char>(c)));
  }
  if (letters.size() != 8) return std::nullopt;
  return letters.substr(0, 4) + "-" + letters.substr(4);
}

const char* DeviceSignIns::stateName(SignInState state) {
  switch (state) {
    case SignInState::Pending:
      return "pending";
    case SignInState::Approved:
      return "approved";
    case SignInState::Denied:
      return "denied";
    case SignInState::Consumed:
      return "consumed";
    case SignInState::Expired:
      break;
  }
  return "expired";
}

}  // namespace vantrel::devservice
