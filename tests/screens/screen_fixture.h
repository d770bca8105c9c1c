#pragma once

#include "api_client.h"
#include "app_context.h"
#include "app_paths.h"
#include "auth_provider.h"
#include "connectivity_service.h"
#include "device_info.h"
#include "fixed_reachability.h"
#include "package_info.h"
#include "permission_provider.h"
#include "permission_service.h"
#include "storage_service.h"
#include "sync_manager.h"
#include "token_protector.h"
#include "tracker_provider.h"
#include "tracking_api.h"
#include "url_launcher.h"
#include "user_local_storage.h"
#include "user_provider.h"
#include "user_service.h"
#include "virtual_time.h"

#include <QColor>
#include <QImage>

namespace vantrel::test {

class FixedPackageInfo final : public PackageInfo {
 public:
  QString version() const override { return QStringLiteral("1.0.0"); }
  QString buildNumber() const override { return QStringLiteral("13"); }
};

class NoAppPaths final : public AppPaths {
 public:
  std::optional<QString> applicationSupportDirectory() const override { return std::nullopt; }
  std::optional<QString> documentsDirectory() const override { return std::nullopt; }
};

class NoBrowser final : public UrlLauncher {
 public:
  bool openExternal(const QUrl&) override { return false; }
};

class FixedDeviceInfo final : public DeviceInfo {
 public:
  QString computerName() const override { return QStringLiteral("Test Desk"); }
  QString hostName() const override { return QStringLiteral("test-desk"); }
};

// Everything a screen can reach, on virtual time, with every state holder in its initial state.
struct ScreenFixture {
  VirtualTime time;
  FixedPackageInfo packageInfo;
  NoAppPaths paths;
  NoBrowser browser;
  FixedDeviceInfo deviceInfo;
  // Without paths the storage has no store: no one is signed in and nothing is kept.
  StorageService storage{paths};
  TokenProtector tokenProtector{paths};
  UserLocalStorage tokens{storage, tokenProtector, time};
  // Never called by these tests; a closed loopback port in case one ever is.
  ApiClient apiClient{QStringLiteral("http://127.0.0.1:9"), tokens, time, time};
  UserService userService{apiClient};
  TrackingApi trackingApi{apiClient};
  FixedReachability reachability;
  ConnectivityService connectivity{reachability};
  PermissionService permissionService{storage};
  PermissionProvider permissions{permissionService};
  TrackerProvider tracker;
  AuthProvider auth{{apiClient, tokens, browser, deviceInfo, packageInfo, time, time}};
  UserProvider user{userService};
  SyncManager sync{trackingApi};
  AppContext context{time, time, storage, tokens, connectivity, permissions, tracker, auth, user, sync};
};

// Applies the app's look once per test program, as the entry does before the first widget.
void applyTheme();

// Whether two colours differ by at most `tolerance` in each channel (antialiasing and blending round).
bool sameColor(const QColor& actual, const QColor& expected, int tolerance = 2);

// `over` painted at `opacity` on an opaque `under`.
QColor blend(const QColor& under, const QColor& over, double opacity);

}  // namespace vantrel::test
