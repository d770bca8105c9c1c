#include "x_server_process.h"

#include "ends_with_the_test.h"
#include "isolated_environment.h"

#include <QDeadlineTimer>

namespace vantrel::test {

XServerProcess::XServerProcess(const QString& program, const QStringList& arguments) {
  m_server.setProcessChannelMode(QProcess::SeparateChannels);
  endWithTheTest(m_server);
  m_server.start(program, QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                      QStringLiteral("tcp"), QStringLiteral("-noreset")} +
                              arguments);
  if (!m_server.waitForStarted(10000)) {
    m_error = QStringLiteral("cannot start %1: %2").arg(program, m_server.errorString());
    return;
  }
  // Xorg loads its modules first: a few seconds on a loaded machine.
  const QDeadlineTimer deadline(30000);
  while (!m_server.canReadLine() && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
    m_server.waitForReadyRead(250);
  }
  const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
  if (number.isEmpty()) {
    m_error = QStringLiteral("%1 did not tell its display: %2")
                  .arg(program, QString::fromLocal8Bit(m_server.readAllStandardError().right(2000)));
    return;
  }
  m_display = u':' + number;
}

XServerProcess::~XServerProcess() {
  endProgram(m_server, 10000);
}

QProcessEnvironment XServerProcess::clientEnvironment() const {
  QProcessEnvironment environment = isolatedEnvironment(m_clientHome.path());
  environment.insert(QStringLiteral("DISPLAY"), m_display);
  return environment;
}

bool XServerProcess::run(const QString& program, const QStringList& arguments, QByteArray* output) {
  QProcess client;
  client.setProcessEnvironment(clientEnvironment());
  client.start(program, arguments);
  const bool finished = client.waitForFinished(15000);
  if (!finished) client.kill();
  if (output) *output = client.readAllStandardOutput();
  if (finished && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0) return true;
  m_error = QStringLiteral("%1 %2 failed: %3")
                .arg(program, arguments.join(u' '),
                     finished ? QString::fromLocal8Bit(client.readAllStandardError()) : client.errorString());
  return false;
}

}  // namespace vantrel::test
