#pragma once

#include "live_session.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace vantrel {

// The texts the screens show for a session's figures. Every part of a duration is truncated, never rounded.
class SessionTexts {
 public:
  using Seconds = std::chrono::seconds;

  // "01:02:05"; a hundred hours and more show every hour digit.
  static QString clock(Seconds elapsed);
  // "1h 05m", "0h 00m".
  static QString hoursMinutes(Seconds duration);
  // "59 sec ago", "1 min ago", "1 hr ago".
  static QString age(Seconds sinceCapture);
  // How long the computer slept, in the largest two units that say it: "45 s", "7 h 12 min", "2 d 2 h"; "a moment"
  // under a second.
  static QString slept(std::chrono::milliseconds length);
  // "Started at 12:07 AM" for a local start time.
  static QString startedAt(const QDateTime& localStart);
  // What waits to be sent and why ("3 uploads waiting: Vantrel can't be reached"), the samples first; none while
  // nothing holds them back.
  static std::optional<QString> waiting(int samples, int stops, int submissions, const std::optional<QString>& holdup);
  // The banner's words for a time log left open: what the live record says of it, when it is that time log's, and
  // what the banner offers (to end it, or to end it and start a new one).
  static QString unended(const std::optional<LiveSession>& record, bool startsNew, const QDateTime& now);
  // A session kept on this computer whose record could not be written: it is held in memory only.
  static QString notSaved();
};

}  // namespace vantrel
