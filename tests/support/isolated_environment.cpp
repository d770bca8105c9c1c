#include "isolated_environment.h"

#include <QDir>
#include <QFile>

namespace vantrel::test {
namespace {

// What names the developer's desktop: its screen, its session and accessibility buses, its keyring, and the
// desktop's name, from which QtKeychain picks the keychain it asks over the bus and Qt its platform theme. A GTK
// program (the tray host) loads the modules named in GTK_MODULES, the accessibility bridge among them. The proxy
// variables would send the program's requests to the developer's proxy.
const char* const kSessionVariables[] = {
    "DISPLAY",
    "WAYLAND_DISPLAY",
    "WAYLAND_SOCKET",
    "XAUTHORITY",
    "DBUS_STARTER_ADDRESS",
    "DBUS_STARTER_BUS_TYPE",
    "AT_SPI_BUS_ADDRESS",
    "GNOME_KEYRING_CONTROL",
    "GNOME_KEYRING_PID",
    "XDG_CURRENT_DESKTOP",
    "DESKTOP_SESSION",
    "GNOME_DESKTOP_SESSION_ID",
    "KDE_FULL_SESSION",
    "KDE_SESSION_VERSION",
    "SESSION_MANAGER",
    "QT_QPA_PLATFORMTHEME",
    "GTK_MODULES",
    "GSETTINGS_BACKEND",
    "http_proxy",
    "https_proxy",
    "all_proxy",
    "no_proxy",
    "HTTP_PROXY",
    "HTTPS_PROXY",
    "ALL_PROXY",
    "NO_PROXY",
};

// A path in a D-Bus address, its bytes outside the address's plain set escaped.
QString addressPath(const QString& path) {
  return QString::fromLatin1(path.toUtf8().toPercentEncoding("/*", "~"));
}

}  // namespace

QProcessEnvironment isolatedEnvironment(const QString& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : kSessionVariables) environment.remove(QString::fromLatin1(name));
  for (const QString& name : environment.keys()) {
    if (name.startsWith(QLatin1String("XDG_SESSION_"))) environment.remove(name);
  }

  const QDir folder(home);
  folder.mkpath(QStringLiteral("runtime"));
  // A runtime folder open to others is refused by Qt and by the D-Bus libraries alike.
  QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
  environment.insert(QStringLiteral("XDG_STATE_HOME"), folder.filePath(QStringLiteral("state")));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     u"unix:path=" + addressPath(folder.filePath(QStringLiteral("no-session-bus"))));
  return environment;
}

}  // namespace vantrel::test
