#include "app_fixture.h"

#include "tracking/session_storage.h"

#include "await_task.h"
#include "desktop/permission_service.h"
#include "shell/preferences_store.h"

#include <QFile>
#include <QJsonDocument>

namespace vantrel::test {
namespace {

const QString kClosedPort = QStringLiteral("http://127.0.0.1:9");

}  // namespace

AppFixture::AppFixture() : AppFixture(Options{}) {}

namespace {

// The start-up steps a screen needs behind it: the located services, then the state holders.
AppContext& prepared(AppServices& services) {
  awaitTask(services.registerServices());
  return services.createStateHolders();
}

}  // namespace

AppFixture::AppFixture(const Options& options)
    : paths(options.store ? std::optional<QString>(folder.path()) : std::nullopt,
            options.store ? std::optional<QString>(folder.filePath(QStringLiteral("Documents"))) : std::nullopt),
      tokenProtector(options.keychain ? SecretBoxTokenProtector(paths, *options.keychain, time)
                                      : SecretBoxTokenProtector(paths)),
      services(AppPorts{time, time, paths, tokenProtector, windowControl, trayIcon, packageInfo, deviceInfo, browser,
                        reachability, messenger, loginStart, systemSleep},
               options.origin.isEmpty() ? kClosedPort : options.origin),
      context(prepared(services)),
      storage(context.storage),
      tokens(context.userLocalStorage),
      permissions(context.permissions),
      auth(context.auth),
      user(context.user) {
  if (options.store) awaitTask(storage.init());
}

void AppFixture::signIn(const QString& accessToken) {
  awaitTask(tokens.saveAuthSession(accessToken));
}

void AppFixture::keepLiveSession(const LiveSession& live) {
  awaitTask(storage.setString(SessionStorage::kKey, QString::fromStdString(live.toJson().dump())));
}

void AppFixture::grant(AppPermission permission) {
  awaitTask(storage.setBool(PermissionService::flagKey(permission), true));
}

QJsonObject AppFixture::preferencesOnDisk() const {
  QFile file(folder.filePath(QLatin1String(PreferencesStore::kBaseName) + u".json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
  const QLatin1String prefix(PreferencesStore::kKeyPrefix);
  QJsonObject preferences;
  for (auto entry = stored.begin(); entry != stored.end(); ++entry) {
    preferences.insert(entry.key().startsWith(prefix) ? entry.key().mid(prefix.size()) : entry.key(), entry.value());
  }
  return preferences;
}

}  // namespace vantrel::test
