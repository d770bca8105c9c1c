#pragma once

#include "json.h"

#include <httplib.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace vantrel::devservice {

// Answers once to requests that carry an Idempotency-Key. A client that cannot tell whether the service stored its
// request (it was killed before noting the answer, or the answer was lost on the way) sends it again with the same
// key, and is answered as the first time while nothing new is stored. Only successful answers are kept: after a
// refusal, a failure or a lost connection the same key runs the request anew.
//
// Keys belong to one user and one path. Each user keeps the newest kMaxKeysPerUser of them; an older key is
// forgotten, and a request sent again under it would be stored again.
class IdempotencyKeys {
 public:
  static constexpr const char* kHeader = "Idempotency-Key";
  // Set on an answer that repeats an earlier one.
  static constexpr const char* kReplayedHeader = "Idempotent-Replayed";
  static constexpr size_t kMaxKeyBytes = 128;
  // Every kept answer is rewritten into the state file with each change, and that file is bounded (StateFile): this
  // many take about 7 MiB of it, months of a working day's uploads, far more than a client retries over.
  static constexpr size_t kMaxKeysPerUser = 20000;

  // The request's key, or none without the header. A key that is empty, longer than kMaxKeyBytes, not printable
  // ASCII, or sent twice is refused with a 400 HttpError.
  static std::optional<std::string> keyOf(const httplib::Request& request);

  // Runs `handle` for the request unless this user's key was already answered on this path; then the earlier answer
  // is given again and `handle` does not run. `digest` tells the request apart from another one under the same key
  // (RequestBody::digest()). Refuses with an HttpError: 409 while the key's first request is still being handled,
  // 422 when the key was answered for a different request.
  void answerOnce(const std::string& userId, const std::string& path, const std::string& key, const std::string& digest,
                  httplib::Response& response, const std::function<void()>& handle);

  void reset();
  // The kept answers, oldest first for each user; restore() throws a StateError for a bad document.
  Json snapshot() const;
  void restore(const Json& state);

 private:
  struct Answer {
    std::string digest;
    int status = 0;
    std::string contentType;
    std::string body;
  };
  struct UserAnswers {
    std::deque<std::string> order;  // slots, oldest first
    std::unordered_map<std::string, Answer> bySlot;
    // Keeps the answer, dropping the oldest beyond kMaxKeysPerUser.
    void keep(const std::string& slot, Answer answer);
  };

  static bool isKey(const std::string& text);
  // Path and key in one string: neither can hold a line break.
  static std::string slot(const std::string& path, const std::string& key) { return path + '\n' + key; }

  mutable std::mutex m_mutex;
  std::map<std::string, UserAnswers> m_users;
  // User and slot of the requests being handled now.
  std::set<std::pair<std::string, std::string>> m_inFlight;
};

}  // namespace vantrel::devservice
