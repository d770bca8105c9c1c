#pragma once

#include "monitor_capture.h"
#include "png_file_writer.h"

#include <QString>

#include <memory>
#include <mutex>

namespace vantrel {

class ScreencopySession;

// Screenshots of every output of a wlroots compositor (sway and its kin), copied through its screencopy protocol,
// which asks the user nothing: a refusal never comes from it.
//
// Keeps its connection to the compositor from one capture to the next; one capture at a time uses it, another
// waits its turn. A compositor that has gone away, or stopped answering, is noticed at the next capture, which
// connects afresh.
class ScreencopyCapture : public MonitorCapture {
 public:
  // Null, with `whyNot` in words fit for a log, when no compositor answers at `displayName` (empty for
  // $WAYLAND_DISPLAY) or it does not let its outputs be copied. Waits for the compositor, boundedly.
  static std::unique_ptr<ScreencopyCapture> open(const QString& displayName, QString* whyNot);
  ~ScreencopyCapture() override;

  // Writes each output, in the compositor's order, to captureFileName(base, number of files written so far): an
  // output that cannot be copied or written is left out and the next one takes its number. No files when the
  // compositor cannot be reached or the folder does not exist, which is not created.
  Result toFiles(const QString& base) override;

 private:
  ScreencopyCapture(const QString& displayName, std::unique_ptr<ScreencopySession> session);
  // False when no compositor answers.
  bool connect();

  const QString m_displayName;
  std::mutex m_turn;
  std::unique_ptr<ScreencopySession> m_session;
  PngFileWriter m_writer;
};

}  // namespace vantrel
