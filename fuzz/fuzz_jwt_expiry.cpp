// The access token's claims, read without checking its signature (the service checks it): the expiry the app stores
// and the subject that tells who signed in. Any text may arrive as a token; the readers give none for what they cannot
// use, and an expiry they give is one the stored form can hold. The stored expiry is read back by the same date-time
// parser, fuzzed here on the raw text too.

#include "account/user_local_storage.h"
#include "core/date_time_forms.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace vantrel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString token = QString::fromUtf8(fuzz::bytesOf(data, size));

  if (const auto expiry = UserLocalStorage::jwtExpiry(token)) {
    if (!expiry->isValid()) std::abort();
    const QString stored = DateTimeForms::local(*expiry);
    const auto readBack = DateTimeForms::parse(stored);
    if (!readBack || *readBack != *expiry) std::abort();
  }
  (void)UserLocalStorage::jwtSubject(token);
  (void)DateTimeForms::parse(token);
  return 0;
}
