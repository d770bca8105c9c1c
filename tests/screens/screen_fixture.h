#pragma once

#include "account/auth_provider.h"
#include "account/secret_box_token_protector.h"
#include "account/user_provider.h"
#include "app_services.h"
#include "channels/messenger.h"
#include "desktop/permission_provider.h"
#include "fixed_app_paths.h"
#include "fixed_device_info.h"
#include "fixed_reachability.h"
#include "recording_tray_icon.h"
#include "recording_url_launcher.h"
#include "recording_window_control.h"
#include "shell/package_info.h"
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

// Everything a screen can reach, on virtual time, with every state holder in its initial state: the app's own
// object graph (AppServices) over test doubles of the outside world.
//
// By default there is no preferences store (no one is signed in and nothing is kept) and the API client points at
// a closed loopback port. Options give it a store in a fresh folder and a real service to talk to:
//
//   ScreenFixture f({.origin = service.origin(), .store = true});
struct ScreenFixture {
  struct Options {
    QString origin;  // empty: a closed loopback port
    bool store = false;
    Keychain* keychain = nullptr;  // none: the tokens' key in the key file, as on a desktop without a keychain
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
  SecretBoxTokenProtector tokenProtector;
  RecordingUrlLauncher browser;
  FixedDeviceInfo deviceInfo;
  FixedReachability reachability;
  RecordingWindowControl windowControl;
  RecordingTrayIcon trayIcon;
  channels::Messenger messenger;
  AppServices services;
  AppContext& context;
  // The parts tests reach most, by short names.
  StorageService& storage;
  UserLocalStorage& tokens;
  PermissionProvider& permissions;
  AuthProvider& auth;
  UserProvider& user;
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
