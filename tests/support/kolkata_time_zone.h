#pragma once

#include <QtGlobal>

#include <ctime>

namespace vantrel::test {

// Makes Asia/Kolkata (UTC+05:30, no daylight saving) the process's local time zone before anything reads it, in the
// test programs that include this: local time away from UTC, and by a half hour, tells a UTC time shown as local time
// apart from one shown as it came. The device's zone as FixedDeviceInfo names it.
inline const bool kKolkataTimeZone = [] {
  qputenv("TZ", "Asia/Kolkata");
  tzset();
  return true;
}();

}  // namespace vantrel::test
