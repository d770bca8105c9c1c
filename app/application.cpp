#include "application.h"

#include "app_paths.h"
#include "auth_provider.h"
#include "build_config.h"
#include "framework_error_hook.h"
#include "main_window_setup.h"
#include "permission_provider.h"
#include "projects_api.h"
#include "root_view.h"
#include "service_origin.h"
#include "startup_step.h"
#include "sync_manager.h"
#include "tracker_provider.h"
#include "tracking_api.h"
#include "user_provider.h"
#include "user_service.h"

#include <QLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

namespace vantrel {

Application::Application(AppPorts ports, QWidget& mainWindow, QStringList arguments, AppSettings settings)
    : m_ports(ports),
      m_mainWindow(mainWindow),
      m_arguments(std::move(arguments)),
      m_errorReporter(std::move(settings.errorReporting)),
      m_storage(ports.paths),
      m_tokenProtector(ports.paths),
      m_userLocalStorage(m_storage, m_tokenProtector, ports.clock),
      m_apiClient(settings.serviceOrigin, m_userLocalStorage, ports.clock, ports.timers),
      m_connectivity(ports.reachability),
      m_permissionService(m_storage) {}

Application::~Application() {
  installErrorReporter(nullptr);
  delete m_rootView;
}

RootView* Application::rootView() const {
  return m_rootView;
}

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

QCoro::Task<> Application::start() {
  installErrorReporter(&m_errorReporter);
  FrameworkErrorHook::install();

  co_await runStartupStep(QStringLiteral("storage init"), [this] { return m_storage.init(); });
  co_await runStartupStep(QStringLiteral("window init"), [this] { return setUpWindow(); });
  // Its body only registers factories, so they are in place before the state holders need them.
  startDetached(runStartupStep(QStringLiteral("locator setup"), [this] { return registerServices(); }),
                QStringLiteral("locator setup"));

  createStateHolders();
  showRootView();
}

QCoro::Task<> Application::setUpWindow() {
  MainWindowSetup setup(m_ports.windowControl);
  co_await setup.run();
}

QCoro::Task<> Application::registerServices() {
  ApiClient& api = m_apiClient;
  m_locator.registerFactory<UserService>([&api] { return std::make_unique<UserService>(api); });
  m_locator.registerFactory<ProjectsApi>([&api] { return std::make_unique<ProjectsApi>(api); });
  m_locator.registerFactory<TrackingApi>([&api] { return std::make_unique<TrackingApi>(api); });
  ServiceLocator& locator = m_locator;
  m_locator.registerFactory<SyncManager>(
      [&locator] { return std::make_unique<SyncManager>(locator.get<TrackingApi>()); });
  co_return;
}

void Application::createStateHolders() {
  m_permissions = std::make_unique<PermissionProvider>(m_permissionService);
  m_tracker = std::make_unique<TrackerProvider>();
  m_auth = std::make_unique<AuthProvider>(AuthProvider::Ports{m_apiClient, m_userLocalStorage, m_ports.urlLauncher,
                                                              m_ports.deviceInfo, m_ports.packageInfo, m_ports.clock,
                                                              m_ports.timers});
  m_user = std::make_unique<UserProvider>(m_locator.get<UserService>());
  m_context.reset(new AppContext{m_ports.clock, m_ports.timers, m_storage, m_userLocalStorage, m_connectivity,
                                 *m_permissions, *m_tracker, *m_auth, *m_user, m_locator.get<SyncManager>()});
}

void Application::showRootView() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  m_mainWindow.setWindowTitle(QStringLiteral("Vantrel Desktop"));
  m_rootView = new RootView(*m_context, &m_mainWindow);
  if (!m_mainWindow.layout()) {
    auto* layout = new QVBoxLayout(&m_mainWindow);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  m_mainWindow.layout()->addWidget(m_rootView);
  m_rootView->show();
}

}  // namespace vantrel
