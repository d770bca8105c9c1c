#pragma once

#include <QString>

#include <optional>

namespace vantrel {

// What one native channel cannot record on this desktop, told to the app as it is, so that the user reads it
// plainly; see NativeChannels::recording.
struct RecordingLimit {
  // "screenshots", "activity" or "activeApp".
  const char* what;
  // Nothing of it is recorded; otherwise a part (activity as active time only, one screen of several).
  bool off;
  // What is missing, why, and what the user can do, in words fit to show.
  QString notice;
};

}  // namespace vantrel
