#pragma once

#include "account/proxy_login_vault.h"
#include "account/token_protector.h"
#include "account/user_local_storage.h"
#include "api/api_client.h"
#include "api/proxy_sign_in.h"
#include "app_context.h"
#include "desktop/permission_service.h"
#include "desktop/tray_service.h"
#include "shell/dsn_error_reporter.h"
#include "shell/service_locator.h"
#include "shell/storage_service.h"
#include "tracking/active_app_service.h"
#include "tracking/connectivity_service.h"
#include "tracking/device_timezone.h"
#include "tracking/input_monitor_service.h"
#include "tracking/offline_recorder.h"
#include "tracking/offline_session_store.h"
#include "tracking/recording_limits.h"
#include "tracking/screenshot_service.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <memory>

namespace vantrel {

namespace channels {
class Messenger;
}

class AppPaths;
class AuthProvider;
class Clock;
class DeviceInfo;
class LoginStart;
class NetworkReachability;
class PackageInfo;
class PermissionProvider;
class AssignedProjects;
class SamplingOutbox;
class SessionSampler;
class SleepPause;
class SystemSleep;
class Timers;
class TrackerProvider;
class UnendedSession;
class UrlLauncher;
class UserProvider;
class WindowControl;

// The outside world as the app reaches it; real implementations in the program, doubles in tests.
struct AppPorts {
  Clock& clock;
  Timers& timers;
  const AppPaths& paths;
  TokenProtector& tokenProtector;
  WindowControl& windowControl;
  TrayIcon& trayIcon;
  const PackageInfo& packageInfo;
  const DeviceInfo& deviceInfo;
  UrlLauncher& urlLauncher;
  NetworkReachability& reachability;
  // The native channels (input counts, screen capture, active application) are registered on it.
  channels::Messenger& messenger;
  // Whether the desktop starts the app when the user signs in.
  LoginStart& loginStart;
  // The machine's sleep, announced before it and after it.
  SystemSleep& systemSleep;
};

// What a build fixes: where the service is and where errors are reported.
struct AppSettings {
  QString serviceOrigin;
  ErrorReportingSettings errorReporting;

  static AppSettings fromBuild();
  // The build's settings with the service origin this run was given (loopback only); throws
  // ServiceOriginError for any other.
  static AppSettings forRun(const QStringList& arguments, const QProcessEnvironment& environment);
};

// The app's whole object graph, built in one place for the program and for every test fixture alike: the
// process-wide services, the located services and the state holders, and the screens' context over them.
//
// Built in the start-up order: the constructor makes the process-wide services (nothing is read or sent yet),
// registerServices() is the "locator setup" step, createStateHolders() makes the state holders and the context.
//
// The one rule for coroutine lifetimes: a task may outlive the object that started it (the graph goes at the end of a
// run, and in tests after every test function, while requests and writes are still on their way). So a coroutine
// touches its object after an await only once a QPointer to it has said the object is still there
// (`if (!self) co_return;`), and everything else it uses after the await it holds by value. A task that nobody
// awaits is started with startDetached, which logs what it throws.
class AppServices {
 public:
  AppServices(AppPorts ports, const QString& serviceOrigin);
  ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  QCoro::Task<> registerServices();
  AppContext& createStateHolders();

  const AppPorts& ports() const { return m_ports; }
  StorageService& storage() { return m_storage; }
  UserLocalStorage& userLocalStorage() { return m_userLocalStorage; }
  ProxySignIn& proxySignIn() { return m_proxySignIn; }
  ApiClient& apiClient() { return m_apiClient; }
  TrayService& tray() { return m_tray; }
  ServiceLocator& locator() { return m_locator; }
  // Null until createStateHolders().
  AppContext* context() const { return m_context.get(); }

 private:
  AppPorts m_ports;
  StorageService m_storage;
  ProxyLoginVault m_proxyLogins;
  ProxySignIn m_proxySignIn;
  UserLocalStorage m_userLocalStorage;
  ApiClient m_apiClient;
  ConnectivityService m_connectivity;
  PermissionService m_permissionService;
  // What the tracker samples through the native channels.
  InputMonitorService m_inputMonitor;
  ActiveAppService m_activeApps;
  ScreenshotService m_screenshots;
  RecordingLimits m_recordingLimits;
  DeviceTimezone m_timezone;
  // The app's one store of sessions kept offline, shared by the recording and the replay.
  OfflineSessionStore m_offlineStore;
  OfflineRecorder m_recorder;
  TrayService m_tray;
  // Built lazily; destroyed before everything above, in the reverse order of building.
  ServiceLocator m_locator;

  // The state holders go first, before the located services they use.
  std::unique_ptr<PermissionProvider> m_permissions;
  std::unique_ptr<AssignedProjects> m_projects;
  std::unique_ptr<SamplingOutbox> m_outbox;
  std::unique_ptr<SessionSampler> m_sampler;
  std::unique_ptr<UnendedSession> m_unended;
  std::unique_ptr<TrackerProvider> m_tracker;
  std::unique_ptr<SleepPause> m_sleepPause;
  std::unique_ptr<AuthProvider> m_auth;
  std::unique_ptr<UserProvider> m_user;
  std::unique_ptr<AppContext> m_context;
};

}  // namespace vantrel
