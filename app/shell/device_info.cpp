#include "device_info.h"

#include <QSysInfo>
#include <QTimeZone>

namespace vantrel {

// On this platform the computer's name and its host name are the same thing.
QString SystemDeviceInfo::computerName() const {
  return QSysInfo::machineHostName();
}

QString SystemDeviceInfo::hostName() const {
  return QSysInfo::machineHostName();
}

QString SystemDeviceInfo::timeZoneId() const {
  return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

}  // namespace vantrel
