#include "idempotency_keys.h"

#include "http_error.h"
#include "state_file.h"

namespace vantrel::devservice {
namespace {

constexpr size_t kMaxPathBytes = 2048;
// An answer worth repeating is a short envelope; anything near this was not written by this service.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

}  // namespace

bool IdempotencyKeys::isKey(const std::string& text) {
  if (text.empty() || text.size() > kMaxKeyBytes) return false;
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

std::optional<std::string> IdempotencyKeys::keyOf(const httplib::Request& request) {
  const size_t count = request.get_header_value_count(kHeader);
  if (count == 0) return std::nullopt;
  if (count > 1) throw HttpError(400, std::string(kHeader) + " was sent more than once");
  std::string key = request.get_header_value(kHeader);
  if (!isKey(key)) {
    throw HttpError(
        400, std::string(kHeader) + " must be 1 to " + std::to_string(kMaxKeyBytes) + " printable ASCII characters");
  }
  return key;
}

void IdempotencyKeys::answerOnce(const std::string& userId, const std::string& path, const std::string& key,
                                 const std::string& digest, httplib::Response& response,
                                 const std::function<void()>& handle) {
  const std::string where = slot(path, key);
  {
    std::lock_guard lock(m_mutex);
    const auto user = m_users.find(userId);
    if (user != m_users.end()) {
      if (const auto earlier = user->second.bySlot.find(where); earlier != user->second.bySlot.end()) {
        const Answer& answer = earlier->second;
        if (answer.digest != digest) {
          throw HttpError(422, std::string(kHeader) + " was already used for a different request");
        }
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType);
        response.set_header(kReplayedHeader, "true");
        return;
      }
    }
    // A second sending that overtakes the first (whose answer the client gave up waiting for) must not be stored
    // beside it; the client tries again later and then meets the first one's answer.
    if (!m_inFlight.emplace(userId, where).second) {
      throw HttpError(409, "A request with this " + std::string(kHeader) + " is still being handled");
    }
  }

  try {
    handle();
  } catch (...) {
    std::lock_guard lock(m_mutex);
    m_inFlight.erase({userId, where});
    throw;
  }
  std::lock_guard lock(m_mutex);
  m_inFlight.erase({userId, where});
  if (response.status >= 200 && response.status < 300) {
    m_users[userId].keep(where,
                         Answer{digest, response.status, response.get_header_value("Content-Type"), response.body});
  }
}

void IdempotencyKeys::UserAnswers::keep(const std::string& where, Answer answer) {
  if (bySlot.insert_or_assign(where, std::move(answer)).second) order.push_back(where);
  while (order.size() > kMaxKeysPerUser) {
    bySlot.erase(order.front());
    order.pop_front();
  }
}

void IdempotencyKeys::reset() {
  std::lock_guard lock(m_mutex);
  m_users.clear();
}

Json IdempotencyKeys::snapshot() const {
  std::lock_guard lock(m_mutex);
  Json users = Json::array();
  for (const auto& [userId, user] : m_users) {
    Json answers = Json::array();
    for (const std::string& where : user.order) {
      const Answer& answer = user.bySlot.at(where);
      const size_t cut = where.find('\n');
      answers.push_back(Json{{"path", where.substr(0, cut)},
                             {"key", where.substr(cut + 1)},
                             {"digest", answer.digest},
                             {"status", answer.status},
                             {"contentType", answer.contentType},
                             {"body", answer.body}});
    }
    users.push_back(Json{{"userId", userId}, {"answers", std::move(answers)}});
  }
  return Json{{"users", std::move(users)}};
}

void IdempotencyKeys::restore(const Json& state) {
  namespace F = StateFields;
  std::map<std::string, UserAnswers> users;
  for (const Json& item : F::arrayMember(state, "users")) {
    const std::string userId = F::string(item, "userId", 64);
    for (const Json& kept : F::arrayMember(item, "answers")) {
      const std::string path = F::string(kept, "path", kMaxPathBytes);
      const std::string key = F::string(kept, "key", kMaxKeyBytes);
      if (path.find('\n') != std::string::npos || !isKey(key)) throw StateError("an idempotency key is malformed");
      users[userId].keep(slot(path, key),
                         Answer{F::string(kept, "digest", 128), int(F::integer(kept, "status", 200, 299)),
                                F::string(kept, "contentType", 256), F::string(kept, "body", kMaxAnswerBytes)});
    }
  }
  std::lock_guard lock(m_mutex);
  m_users = std::move(users);
}

}  // namespace vantrel::devservice
