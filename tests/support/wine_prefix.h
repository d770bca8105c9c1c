#pragma once

#include "x_session.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace vantrel::test {

// A Windows computer of the test's own: a fresh Wine prefix (its C: drive, registry and one Windows user) showing its
// windows in the test's X session. Making it takes about ten seconds; its wineserver, and with it every Windows
// program still running in it, ends with the object.
//
//   WinePrefix wine(x);
//   QVERIFY2(wine.errorString().isEmpty(), qPrintable(wine.errorString()));
//   wine.run({"C:\\setup.exe", "/S"});                    // waits for it to end
//   wine.userFolder("AppData/Local/Programs")             // the same folder as a Linux path
class WinePrefix {
 public:
  explicit WinePrefix(const XSession& x);
  ~WinePrefix();
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  // Empty once the prefix is made; else what went wrong.
  QString errorString() const { return m_error; }
  // The environment in which `wine` runs programs on this computer and shows them in the X session.
  QProcessEnvironment environment() const { return m_environment; }
  // Runs a Windows program (a Linux path or a Windows one) until it ends; its exit code, none when it was still
  // running after `timeoutMs` (it is then ended).
  std::optional<int> run(const QStringList& command, int timeoutMs = 60000);
  // A folder or file of the Windows user's profile ("AppData/Local/Programs"), as a Linux path.
  QString userFolder(const QString& relative) const;
  // A value under HKEY_CURRENT_USER ("Software\\...\\Uninstall\\Vantrel", "DisplayName"); none when the key or
  // the value is not there.
  std::optional<QString> userRegistryValue(const QString& key, const QString& name);

 private:
  QTemporaryDir m_dir;
  QProcessEnvironment m_environment;
  QString m_error;
};

}  // namespace vantrel::test
