// The service's answers: the plain envelope, every data envelope the app reads, and the masking that logs them.
// A reader may refuse a body only with JsonReadError; the callers catch nothing else.

#include "account/desktop_init_result.h"
#include "account/desktop_poll_result.h"
#include "account/user_profile.h"
#include "api/api_response.h"
#include "core/json_fields.h"
#include "core/masking.h"
#include "fuzz_support.h"
#include "tracking/project.h"
#include "tracking/time_log.h"

#include <cstdlib>

using namespace vantrel;

namespace {

template <class T>
void readEnvelope(const QString& body) {
  try {
    const auto envelope = DataEnvelope<T>::parse(body, [](const Json& data) { return T::fromJson(data); });
    (void)envelope;
  } catch (const JsonReadError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytesOf(data, size);
  const QString body = QString::fromUtf8(bytes);

  try {
    const ApiResponse response = ApiResponse::parse(body);
    // The message is shown to the user: it is never the whole of a huge body.
    if (response.message && response.message->size() > body.size() * 6 + 16) std::abort();
  } catch (const JsonReadError&) {
  }
  readEnvelope<UserProfile>(body);
  readEnvelope<ProjectList>(body);
  readEnvelope<TimeLogStart>(body);
  readEnvelope<DesktopInitResult>(body);
  readEnvelope<DesktopPollResult>(body);

  // What the client logs of a body it could parse, and of one it could not.
  try {
    const Json value = JsonFields::parse(bytes);
    (void)JsonFields::textForm(Masking::members(value, {"accessToken", "refreshToken"}));
  } catch (const JsonReadError&) {
  }
  (void)Masking::membersInText(body, {"accessToken", "refreshToken", "deviceCode"});
  (void)Masking::tokenLikeRuns(body);
  return 0;
}
