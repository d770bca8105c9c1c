#include "random_source.h"

#include "base64_url.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <string_view>

namespace vantrel::devservice {

std::string RandomSource::token(size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return Base64Url::encode(raw);
}

std::string RandomSource::uuid() {
  std::array<unsigned char, 16> b{};
  randombytes_buf(b.data(), b.size());
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

std::string RandomSource::userCode() {
  static constexpr std::string_view kAlphabet = "BCDFGHJKLMNPQRSTVWXZ";
  std::string code;
  for (int i = 0; i < 8; ++i) {
    if (i == 4) code += '-';
    code += kAlphabet[randombytes_uniform(uint32_t(kAlphabet.size()))];
  }
  return code;
}

}  // namespace vantrel::devservice
