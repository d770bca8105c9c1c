#include "wine_prefix.h"

#include "isolated_environment.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace vantrel::test {

WinePrefix::WinePrefix(const XSession& x) {
  m_environment = isolatedEnvironment(m_dir.filePath(QStringLiteral("home")));
  m_environment.insert(QStringLiteral("DISPLAY"), x.display());
  m_environment.insert(QStringLiteral("WINEPREFIX"), m_dir.filePath(QStringLiteral("prefix")));
  m_environment.insert(QStringLiteral("WINEARCH"), QStringLiteral("win64"));
  // Quiet, without the .NET and HTML runtimes Wine would offer to download, and without the debugger that would
  // hold a crashed program open.
  m_environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
  m_environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winedbg.exe=d"));
  QDir().mkpath(m_dir.filePath(QStringLiteral("home")));

  QProcess boot;
  boot.setProcessEnvironment(m_environment);
  boot.setProcessChannelMode(QProcess::MergedChannels);
  boot.start(QStringLiteral("wineboot"), {QStringLiteral("--init")});
  const bool ended = boot.waitForFinished(120000);
  // Without 32-bit Wine, wineboot reports the 32-bit half it cannot set up; the 64-bit half is all that runs here.
  if (!ended || !QFile::exists(m_dir.filePath(QStringLiteral("prefix/drive_c/windows/system32/kernel32.dll"))))
    m_error = QStringLiteral("wineboot did not make a prefix: ") + QString::fromLocal8Bit(boot.readAll().right(2000));
}

WinePrefix::~WinePrefix() {
  QProcess server;
  server.setProcessEnvironment(m_environment);
  server.start(QStringLiteral("wineserver"), {QStringLiteral("-k")});
  server.waitForFinished(10000);
}

std::optional<int> WinePrefix::run(const QStringList& command, int timeoutMs) {
  QProcess program;
  program.setProcessEnvironment(m_environment);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.setStandardOutputFile(QProcess::nullDevice());
  program.start(QStringLiteral("wine"), command);
  if (!program.waitForFinished(timeoutMs)) {
    program.kill();
    program.waitForFinished(5000);
    return std::nullopt;
  }
  if (program.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return program.exitCode();
}

QString WinePrefix::userFolder(const QString& relative) const {
  // The profile is named after the Linux user running the tests; "Public" is the one every user shares.
  const QDir users(m_dir.filePath(QStringLiteral("prefix/drive_c/users")));
  for (const QString& user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (user != QStringLiteral("Public")) return users.filePath(user + u'/' + relative);
  }
  return {};
}

std::optional<QString> WinePrefix::userRegistryValue(const QString& key, const QString& name) {
  QProcess reg;
  reg.setProcessEnvironment(m_environment);
  reg.start(QStringLiteral("wine"), {QStringLiteral("reg"), QStringLiteral("query"), QStringLiteral("HKCU\\") + key,
                                     QStringLiteral("/v"), name});
  if (!reg.waitForFinished(30000) || reg.exitCode() != 0) return std::nullopt;
  // "    <name>    REG_SZ    <value>"
  const QRegularExpression line(u"^\\s*" + QRegularExpression::escape(name) + u"\\s+REG_\\w+\\s+(.*?)\\s*$",
                                QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(reg.readAllStandardOutput()));
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

}  // namespace vantrel::test
