#pragma once

#include "monitor_capture.h"
#include "png_file_writer.h"

#include <QList>
#include <QRect>
#include <QString>

#include <memory>
#include <mutex>

namespace vantrel {

class PortalBus;

// Screenshots through the desktop portal's Screenshot interface, for desktops whose portal shares no screen
// otherwise: the portal writes one image of the whole desktop, which is cut into one image per monitor. A user who
// says no (or a portal that answers it cannot) gets a refusal, and so does every later capture of this object,
// without asking again.
class PortalScreenshot : public MonitorCapture {
 public:
  // `monitors` in the desktop's logical layout (at most MonitorGrabber::maxMonitors are used; none stands for the
  // whole desktop as one). Null with a reason when the session bus has no portal taking screenshots. Blocking (a
  // few seconds at most): call it off the UI thread.
  static std::unique_ptr<PortalScreenshot> open(QList<QRect> monitors, QString* whyNot);
  ~PortalScreenshot() override;
  PortalScreenshot(const PortalScreenshot&) = delete;
  PortalScreenshot& operator=(const PortalScreenshot&) = delete;

  // Blocks until the portal answers (45 s at most: it may ask the user first).
  Result toFiles(const QString& base) override;

 private:
  PortalScreenshot(std::unique_ptr<PortalBus> bus, QList<QRect> monitors);

  std::mutex m_turn;
  std::unique_ptr<PortalBus> m_bus;
  QList<QRect> m_monitors;
  QString m_refused;
  PngFileWriter m_writer;
};

}  // namespace vantrel
