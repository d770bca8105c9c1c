#pragma once

#include "api_client.h"
#include "app_context.h"
#include "auth_provider.h"
#include "connectivity_service.h"
#include "fixed_app_paths.h"
#include "fixed_device_info.h"
#include "fixed_reachability.h"
#include "package_info.h"
#include "permission_provider.h"
#include "permission_service.h"
#include "recording_url_launcher.h"
#include "storage_service.h"
#include "sync_manager.h"
#include "token_protector.h"
#include "tracker_provider.h"
#include "tracking_api.h"
#include "user_local_storage.h"
#include "user_provider.h"
#include "user_service.h"
#include "virtual_time.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

namespace vantrel {
class Navigator;
class Screen;
}  // namespace vantrel

namespace vantrel::test {

class FixedPackageInfo final : public PackageInfo {
 public:
  QString version() const override { return QStringLiteral("1.0.0"); }
  QString buildNumber() const override { return QStringLiteral("13"); }
};

// Everything a screen can reach, on virtual time, with every state holder in its initial state.
//
// By default there is no preferences store (no one is signed in and nothing is kept) and the API client points at
// a closed loopback port. Options give it a store in a fresh folder and a real service to talk to:
//
//   ScreenFixture f({.origin = service.origin(), .store = true});
struct ScreenFixture {
  struct Options {
    QString origin;  // empty: a closed loopback port
    bool store = false;
  };

  ScreenFixture();
  explicit ScreenFixture(const Options& options);

  // Stores a token as a sign-in would.
  void signIn(const QString& accessToken);
  // Records a consent as granting it would.
  void grant(AppPermission permission);

  VirtualTime time;
  FixedPackageInfo packageInfo;
  QTemporaryDir folder;
  FixedAppPaths paths;
  RecordingUrlLauncher browser;
  FixedDeviceInfo deviceInfo;
  StorageService storage{paths};
  TokenProtector tokenProtector{paths};
  UserLocalStorage tokens{storage, tokenProtector, time};
  ApiClient apiClient;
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

// Shows the navigator at the window's size, offscreen, and waits until the screen on top has drawn its first
// frame (and so started what it does when shown).
bool showUntilFirstFrame(Navigator& navigator);

// The screen on top's object name ("welcomeScreen"), or "none".
QString topName(const Navigator& navigator);

// A click on the middle of the widget, as a user's would land (only on a visible, usable control).
void tap(QWidget* widget);

}  // namespace vantrel::test
