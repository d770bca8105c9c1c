#include "wayland/screencopy_capture.h"

#include "capture_file_name.h"
#include "wayland/screencopy_session.h"

namespace vantrel {

std::unique_ptr<ScreencopyCapture> ScreencopyCapture::open(const QString& displayName, QString* whyNot) {
  std::unique_ptr<ScreencopySession> session = ScreencopySession::open(displayName, whyNot);
  if (!session) return nullptr;
  return std::unique_ptr<ScreencopyCapture>(new ScreencopyCapture(displayName, std::move(session)));
}

ScreencopyCapture::ScreencopyCapture(const QString& displayName, std::unique_ptr<ScreencopySession> session)
    : m_displayName(displayName), m_session(std::move(session)) {}

ScreencopyCapture::~ScreencopyCapture() = default;

bool ScreencopyCapture::connect() {
  if (m_session && !m_session->refresh()) m_session.reset();
  if (!m_session) {
    // Nobody to tell: a capture that finds no compositor gives no files, as with X11.
    QString whyNot;
    m_session = ScreencopySession::open(m_displayName, &whyNot);
  }
  return m_session != nullptr;
}

MonitorCapture::Result ScreencopyCapture::toFiles(const QString& base) {
  const std::lock_guard turn(m_turn);
  Result result;
  if (!connect()) return result;
  for (const WaylandRegistry::Global& output : m_session->outputs()) {
    const QString path = captureFileName(base, int(result.files.size()));
    if (m_writer.write(m_session->capture(output), path)) result.files.append(path);
  }
  return result;
}

}  // namespace vantrel
