#include "private_bus.h"

#include "ends_with_the_test.h"
#include "session_bus_daemon.h"

namespace vantrel::test {

PrivateBus::PrivateBus()
    : m_address(
          startSessionBusDaemon(m_daemon, m_folder.path(), u"unix:path=" + m_folder.filePath(QStringLiteral("bus")))) {}

PrivateBus::~PrivateBus() {
  endProgram(m_daemon);
}

}  // namespace vantrel::test
