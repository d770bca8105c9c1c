#pragma once

#include "api/api_response.h"
#include "core/state_holder.h"
#include "user_profile.h"

#include <QCoroTask>

#include <optional>

namespace vantrel {

class UserService;

// The signed-in user's profile as the screens observe it.
class UserProvider : public StateHolder {
  Q_OBJECT

 public:
  explicit UserProvider(UserService& userService, QObject* parent = nullptr)
      : StateHolder(parent), m_userService(userService) {}

  // The whole last users/me answer that could be read; none until a fetch gets one.
  const std::optional<DataEnvelope<UserProfile>>& profileResponse() const { return m_profileResponse; }
  // The answer's data; none before a fetch, and when the service sent none.
  std::optional<UserProfile> profile() const { return m_profileResponse ? m_profileResponse->data : std::nullopt; }

  // True when a profile arrived. Never throws: a failed call ends in the Error state and keeps the last answer.
  QCoro::Task<bool> fetchUserProfile();

  // Whether the last fetch failed because the service turned the signed-in user away (a 401 that a token refresh
  // could not mend, or an answer without a profile), as opposed to not answering or failing itself (no
  // connection, time-out, 5xx): only the first means the stored sign-in is no good.
  bool signInRefused() const { return m_signInRefused; }

 private:
  UserService& m_userService;
  std::optional<DataEnvelope<UserProfile>> m_profileResponse;
  bool m_signInRefused = false;
};

}  // namespace vantrel
