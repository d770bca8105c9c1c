#pragma once

#include "account/auth_provider.h"
#include "account/secret_box_token_protector.h"
#include "account/user_provider.h"
#include "channels/messenger.h"
#include "composition/app_services.h"
#include "desktop/permission_provider.h"
#include "fake_system_sleep.h"
#include "fixed_app_paths.h"
#include "fixed_device_info.h"
#include "fixed_reachability.h"
#include "recording_login_start.h"
#include "recording_tray_icon.h"
#include "recording_url_launcher.h"
#include "recording_window_control.h"
#include "shell/package_info.h"
#include "tracking/assigned_projects.h"
#include "tracking/live_session.h"
#include "tracking/offline_recorder.h"
#include "tracking/sampling_outbox.h"
#include "tracking/session_sampler.h"
#include "tracking/tracker_provider.h"
#include "tracking/unended_session.h"
#include "virtual_time.h"

#include <QJsonObject>
#include <QTemporaryDir>

namespace vantrel::test {

class FixedPackageInfo final : public PackageInfo {
 public:
  QString version() const override { return QStringLiteral("1.0.0"); }
  QString buildNumber() const override { return QStringLiteral("13"); }
};

// The app's own object graph (AppServices) over test doubles of the outside world, on virtual time, with every state
// holder in its initial state; no widget in it.
//
// By default there is no preferences store (no one is signed in and nothing is kept) and the API client points at
// a closed loopback port. Options give it a store in a fresh folder and a real service to talk to:
//
//   AppFixture f({.origin = service.origin(), .store = true});
struct AppFixture {
  struct Options {
    QString origin;  // empty: a closed loopback port
    bool store = false;
    Keychain* keychain = nullptr;  // none: the tokens' key in the key file, as on a desktop without a keychain
  };

  AppFixture();
  explicit AppFixture(const Options& options);

  // Stores a token as a sign-in would.
  void signIn(const QString& accessToken);
  // Records a consent as granting it would.
  void grant(AppPermission permission);
  // Stores the live record a session leaves behind when the app is killed.
  void keepLiveSession(const LiveSession& live);
  // The preferences as the store's file on disk holds them, not as the store has them in memory, keyed as the app
  // names them (without the store's prefix); empty when there is no file.
  QJsonObject preferencesOnDisk() const;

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
  RecordingLoginStart loginStart;
  FakeSystemSleep systemSleep;
  AppServices services;
  AppContext& context;
  // The parts tests reach most, by short names.
  StorageService& storage;
  UserLocalStorage& tokens;
  PermissionProvider& permissions;
  AuthProvider& auth;
  UserProvider& user;
};

}  // namespace vantrel::test
