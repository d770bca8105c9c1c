#pragma once

#include <string>

namespace vantrel::devservice {

// Every identifier and secret the service hands out comes from libsodium's generator, never from a seeded one.
class RandomSource {
 public:
  // Raw random bytes written as unpadded base64url; 32 bytes make a code nobody can guess.
  static std::string token(size_t bytes);

  // A version-4 UUID in lower case.
  static std::string uuid();

  // A code a person can read out and compare: XXXX-XXXX from consonants without look-alikes.
  static std::string userCode();
};

}  // namespace vantrel::devservice
