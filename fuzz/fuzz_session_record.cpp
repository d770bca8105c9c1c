// The records the app keeps on disk and reads back after a restart: sessions recorded offline with their
// screenshots and activity windows, the live session, and the cached projects. A record is refused only with
// JsonReadError, and whatever the app writes of a record it read must read back to the same written form: a record
// that changes on every save would be replayed with other times than it was recorded with.

#include "core/json_fields.h"
#include "fuzz_support.h"
#include "tracking/activity_window.h"
#include "tracking/live_session.h"
#include "tracking/project.h"
#include "tracking/screenshot_record.h"
#include "tracking/session_record.h"

#include <cstdio>
#include <cstdlib>

using namespace vantrel;

namespace {

const fuzz::FixedClock kClock;

// Reads `value`, writes it, and reads and writes the written form once more: both forms must be the same text.
template <class T>
void readBack(const Json& value) {
  std::string written;
  try {
    written = T::fromJson(value, kClock.now()).toJson().dump();
  } catch (const JsonReadError&) {
    return;
  }
  std::string rewritten;
  try {
    rewritten = T::fromJson(JsonFields::parse(QByteArray::fromStdString(written)), kClock.now()).toJson().dump();
  } catch (const JsonReadError& error) {
    std::fprintf(stderr, "the written form was refused: %s\n%s\n", error.what(), written.c_str());
    std::abort();
  }
  if (rewritten != written) {
    std::fprintf(stderr, "the written form does not read back:\n%s\n%s\n", written.c_str(), rewritten.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json value;
  try {
    value = JsonFields::parse(fuzz::bytesOf(data, size));
  } catch (const JsonReadError&) {
    return 0;
  }
  // The offline store keeps an array of sessions; a single object stands for any one record.
  const Json records = value.is_array() ? value : Json::array({value});
  for (const Json& record : records) {
    readBack<SessionRecord>(record);
    readBack<ScreenshotRecord>(record);
    readBack<ActivityWindow>(record);
    readBack<LiveSession>(record);
  }
  std::string written;
  try {
    written = projectsToJson(projectsFromJson(value)).dump();
  } catch (const JsonReadError&) {
    return 0;
  }
  try {
    if (projectsToJson(projectsFromJson(JsonFields::parse(QByteArray::fromStdString(written)))).dump() != written) {
      std::abort();
    }
  } catch (const JsonReadError&) {
    std::abort();
  }
  return 0;
}
