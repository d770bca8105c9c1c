#pragma once

namespace vantrel::channels {

// The channels the program's native side serves, and what both ends agree on beyond the channel protocol.
struct NativeChannels {
  // Event channel: counts of keyboard and mouse input, one event a second while anything was counted. Where the
  // desktop tells only whether the user was active, "activeSeconds" and no counts.
  static constexpr const char* input = "com.vantrel.input";
  // Method channel "capture": one PNG per monitor.
  static constexpr const char* screenshot = "com.vantrel.screenshot";
  // Method channel "getActiveApp": the foreground application's name.
  static constexpr const char* system = "com.vantrel.system";
  // Method channel "getLimits": what this desktop does not let the app record, [{ "what": "screenshots" |
  // "activity" | "activeApp", "off": true when not at all, "notice": words fit to show }].
  static constexpr const char* recording = "com.vantrel.recording";

  // The error code of a listen or a call that this desktop session cannot serve at all (no display, no rights), as
  // opposed to one that failed this time. Its message says what the user loses, in words fit to show.
  static constexpr const char* unavailableCode = "unavailable";
};

}  // namespace vantrel::channels
