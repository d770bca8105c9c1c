#include "app_services.h"

#include "account/auth_provider.h"
#include "account/user_provider.h"
#include "account/user_service.h"
#include "desktop/permission_provider.h"
#include "shell/build_config.h"
#include "shell/service_origin.h"
#include "tracking/assigned_projects.h"
#include "tracking/offline_session_store.h"
#include "tracking/project_cache.h"
#include "tracking/projects_api.h"
#include "tracking/sampling_outbox.h"
#include "tracking/session_sampler.h"
#include "tracking/session_storage.h"
#include "tracking/sleep_pause.h"
#include "tracking/sync_manager.h"
#include "tracking/tracker_provider.h"
#include "tracking/tracking_api.h"
#include "tracking/unended_session.h"

namespace vantrel {

AppSettings AppSettings::fromBuild() {
  AppSettings settings;
  settings.serviceOrigin = QStringLiteral(VANTREL_SERVICE_ORIGIN);
  settings.errorReporting.dsn = QStringLiteral(VANTREL_ERROR_DSN);
  settings.errorReporting.release = QStringLiteral("vantrel-desktop@" VANTREL_VERSION "+" VANTREL_BUILD_NUMBER);
  return settings;
}

AppSettings AppSettings::forRun(const QStringList& arguments, const QProcessEnvironment& environment) {
  AppSettings settings = fromBuild();
  settings.serviceOrigin = ServiceOrigin::forRun(settings.serviceOrigin, arguments, environment);
  return settings;
}

AppServices::AppServices(AppPorts ports, const QString& serviceOrigin)
    : m_ports(ports),
      m_storage(ports.paths),
      m_proxyLogins(m_storage, ports.tokenProtector),
      m_proxySignIn(m_proxyLogins, ports.timers),
      m_userLocalStorage(m_storage, ports.tokenProtector, ports.clock, {ProjectCache::kKey},
                         {OfflineSessionStore::kKey, SamplingOutbox::kKey, SessionStorage::kKey}, &m_proxySignIn),
      m_apiClient(serviceOrigin, m_userLocalStorage, m_proxySignIn, ports.clock, ports.timers),
      m_connectivity(ports.reachability),
      m_permissionService(m_storage),
      m_inputMonitor(ports.messenger, ports.clock),
      m_activeApps(ports.messenger, ports.timers),
      m_screenshots(ports.messenger, ports.paths, m_storage, ports.clock, ports.timers),
      m_recordingLimits(ports.messenger, ports.timers),
      m_timezone(ports.deviceInfo, ports.clock),
      m_offlineStore(m_storage, ports.clock),
      m_recorder(m_offlineStore, m_timezone, ports.clock),
      m_tray(ports.trayIcon, ports.windowControl) {
  // A channel that finds it cannot work on this desktop says so in its own words; they are the notice.
  using What = RecordingLimits::What;
  RecordingLimits& limits = m_recordingLimits;
  QObject::connect(&m_inputMonitor, &InputMonitorService::unavailable, &m_recordingLimits,
                   [&limits](const QString& notice) { limits.refused(What::Activity, notice); });
  QObject::connect(&m_screenshots, &ScreenshotService::unavailable, &m_recordingLimits,
                   [&limits](const QString& notice) { limits.refused(What::Screenshots, notice); });
  // A refusal that was for one capture (a question nobody answered, a frame that did not come) ends with the next
  // capture that works.
  QObject::connect(&m_screenshots, &ScreenshotService::captured, &m_recordingLimits,
                   [&limits] { limits.recorded(What::Screenshots); });
}

AppServices::~AppServices() = default;

QCoro::Task<> AppServices::registerServices() {
  ApiClient& api = m_apiClient;
  m_locator.registerFactory<UserService>([&api] { return std::make_unique<UserService>(api); });
  m_locator.registerFactory<ProjectsApi>([&api] { return std::make_unique<ProjectsApi>(api); });
  m_locator.registerFactory<TrackingApi>([&api] { return std::make_unique<TrackingApi>(api); });
  ServiceLocator& locator = m_locator;
  OfflineSessionStore& offlineStore = m_offlineStore;
  const ScreenshotFolder& screenshots = m_screenshots.folder();
  m_locator.registerFactory<SyncManager>([&locator, &offlineStore, &screenshots] {
    return std::make_unique<SyncManager>(locator.get<TrackingApi>(), offlineStore, screenshots);
  });
  co_return;
}

AppContext& AppServices::createStateHolders() {
  TrackingApi& trackingApi = m_locator.get<TrackingApi>();
  SyncManager& sync = m_locator.get<SyncManager>();
  m_permissions = std::make_unique<PermissionProvider>(m_permissionService);
  m_projects = std::make_unique<AssignedProjects>(m_locator.get<ProjectsApi>(), m_connectivity, m_storage);
  m_outbox = std::make_unique<SamplingOutbox>(m_storage, m_ports.clock, m_ports.timers, trackingApi);
  m_sampler = std::make_unique<SessionSampler>(
      SessionSampler::Deps{m_inputMonitor, m_activeApps, m_screenshots, m_timezone, m_locator.get<UserService>(),
                           *m_outbox, m_recorder, m_recordingLimits, m_ports.clock, m_ports.timers});
  m_unended = std::make_unique<UnendedSession>(trackingApi);
  m_tracker = std::make_unique<TrackerProvider>(
      TrackerProvider::Deps{trackingApi, m_storage, m_connectivity, sync, *m_projects, *m_sampler, m_recorder,
                            m_offlineStore, *m_outbox, *m_unended, m_screenshots, m_ports.clock, m_ports.timers});
  m_sleepPause = std::make_unique<SleepPause>(m_ports.systemSleep, *m_tracker, m_ports.clock, m_ports.timers);
  m_auth = std::make_unique<AuthProvider>(AuthProvider::Deps{m_apiClient, m_userLocalStorage, m_ports.urlLauncher,
                                                             m_ports.deviceInfo, m_ports.packageInfo, m_ports.clock,
                                                             m_ports.timers});
  m_user = std::make_unique<UserProvider>(m_locator.get<UserService>());
  m_context.reset(new AppContext{m_ports.clock,
                                 m_ports.timers,
                                 m_storage,
                                 m_userLocalStorage,
                                 m_connectivity,
                                 *m_permissions,
                                 *m_tracker,
                                 *m_projects,
                                 *m_sampler,
                                 *m_outbox,
                                 m_recorder,
                                 *m_unended,
                                 *m_auth,
                                 *m_user,
                                 sync,
                                 m_tray,
                                 m_recordingLimits,
                                 m_proxySignIn,
                                 m_ports.loginStart,
                                 *m_sleepPause});
  return *m_context;
}

}  // namespace vantrel
