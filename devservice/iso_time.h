#pragma once

#include "clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::devservice {

// ISO-8601 date-times as the service writes and accepts them.
class IsoTime {
 public:
  // UTC with milliseconds and "Z", e.g. 2026-03-02T09:00:00.000Z.
  static std::string format(TimePoint time);

  // Date, "T" or a blank, hours and minutes, optional seconds and fraction, optional "Z" or offset. A text without a
  // zone counts as UTC: the service only orders such values and keeps the text as sent.
  static std::optional<TimePoint> parse(std::string_view text);

  static long long epochSeconds(TimePoint time);
};

}  // namespace vantrel::devservice
