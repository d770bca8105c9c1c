#include "device_info.h"

#include <QSysInfo>

namespace vantrel {

// On this platform the computer's name and its host name are the same thing.
QString SystemDeviceInfo::computerName() const {
  return QSysInfo::machineHostName();
}

QString SystemDeviceInfo::hostName() const {
  return QSysInfo::machineHostName();
}

}  // namespace vantrel
