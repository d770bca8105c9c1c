// The local service's readers of single values a client sends: bearer tokens (base64url parts, the header, the
// signature, the claims), JSON bodies and their members, sign-in user codes, date-times and the Host header. A
// token is good only when this service signed it; anything else is refused with a 401, never taken as valid.

#include "base64_url.h"
#include "body_fields.h"
#include "clock.h"
#include "device_sign_ins.h"
#include "http_error.h"
#include "iso_time.h"
#include "json_text.h"
#include "jwt.h"
#include "loopback.h"
#include "signing_key.h"
#include "token_service.h"

#include <sodium.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

using namespace vantrel::devservice;

namespace {

struct Keys {
  Clock clock;
  SigningKey::Bytes key{};
  std::unique_ptr<Jwt> jwt;
  std::unique_ptr<TokenService> tokens;

  // A key drawn for this run: no token the fuzzer builds can carry a good signature by chance.
  Keys() {
    if (sodium_init() < 0) std::abort();
    randombytes_buf(key.data(), key.size());
    jwt = std::make_unique<Jwt>(key);
    tokens = std::make_unique<TokenService>(clock, std::chrono::seconds(3600), key);
  }
};

Keys* keys = nullptr;

void readMembers(const Json& object) {
  for (const char* name : {"deviceName", "deviceCode", "projectId", "timeLogId", "keyboardStrokes", "status"}) {
    try {
      (void)BodyFields::optionalString(object, name, 256);
    } catch (const HttpError&) {
    }
    try {
      (void)BodyFields::optionalInteger(object, name, 0, 1'000'000);
    } catch (const HttpError&) {
    }
    try {
      (void)BodyFields::optionalBoolean(object, name);
    } catch (const HttpError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  keys = new Keys();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (const auto decoded = Base64Url::decode(text)) {
    // Strict base64url has one form per byte string.
    if (Base64Url::encode(*decoded) != text) std::abort();
  }
  if (Base64Url::decode(Base64Url::encode(text)) != text) std::abort();

  const Jwt::Verified verified = keys->jwt->verify(text);
  if (verified.check == Jwt::Check::Valid) std::abort();  // signed by nobody who holds the key
  (void)keys->tokens->tokenIdOf("Bearer " + text);
  for (const TokenKind kind : {TokenKind::Access, TokenKind::Refresh}) {
    try {
      (void)keys->tokens->authenticate("Bearer " + text, kind);
      std::abort();
    } catch (const HttpError& error) {
      if (error.status() != 401) std::abort();
    }
  }

  JsonText::Problem problem = JsonText::Problem::None;
  if (const auto value = JsonText::parse(text, &problem)) {
    if (value->is_object()) readMembers(*value);
    (void)BodyFields::isUtf8(value->dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  (void)BodyFields::isUtf8(text);
  (void)DeviceSignIns::normaliseUserCode(text);
  (void)IsoTime::parse(text);
  (void)Loopback::isHostHeader(text);
  (void)Loopback::isAddress(text);
  return 0;
}
