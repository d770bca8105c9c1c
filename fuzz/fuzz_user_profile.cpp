// The users/me profile: read from the answer's data object and shown on the account card. A profile is refused only
// with JsonReadError.

#include "account/user_profile.h"
#include "core/json_fields.h"
#include "fuzz_support.h"

#include <optional>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json object;
  try {
    object = JsonFields::parse(fuzz::bytesOf(data, size));
  } catch (const JsonReadError&) {
    return 0;
  }
  // A whole answer or its data object alone: the seeds hold both.
  if (object.is_object() && object.contains("data") && object["data"].is_object()) object = object["data"];

  std::optional<UserProfile> profile;
  try {
    profile = UserProfile::fromJson(object);
  } catch (const JsonReadError&) {
    return 0;
  }
  (void)profileDisplayName(profile);
  (void)profileInitials(profile);
  (void)profileSubtitle(profile);

  // The written form is what tests and logs compare; it must stay writable whatever the service sent.
  (void)profile->toJson().dump();
  return 0;
}
