#include "device_timezone.h"

#include "core/clock.h"
#include "core/logger.h"
#include "shell/device_info.h"

#include <exception>

namespace vantrel {

QString DeviceTimezone::resolveTimezone() {
  if (!m_zoneName) {
    try {
      m_zoneName = m_device.timeZoneId();
    } catch (const std::exception& error) {
      m_zoneName = QString();
      const QString text = QString::fromUtf8(error.what());
      log(QStringLiteral("DeviceTimezone"), QStringLiteral("resolve timezone failed: ") % text, text, traceOf());
    }
  }
  if (!m_zoneName->isEmpty()) return *m_zoneName;
  // The offset as it is now: a daylight-saving change moves it within a run.
  return offsetText(m_clock.now().offsetFromUtc());
}

QString DeviceTimezone::offsetText(int offsetSeconds) {
  const int minutes = std::abs(offsetSeconds) / 60;
  return QStringLiteral("UTC%1%2:%3")
      .arg(QChar(offsetSeconds < 0 ? u'-' : u'+'))
      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace vantrel
