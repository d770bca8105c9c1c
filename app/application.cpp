#include "application.h"

#include "assets/asset_paths.h"
#include "assets/picture.h"
#include "desktop/login_start.h"
#include "screens/root_view.h"
#include "screens/widgets/navigator.h"
#include "shell/framework_error_hook.h"
#include "shell/main_window_setup.h"
#include "shell/startup_step.h"

#include <QApplication>
#include <QIcon>
#include <QLayout>
#include <QLocale>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

namespace vantrel {
namespace {

// The largest a desktop shows a window's icon (a task switcher's), and scaled down from for the rest.
constexpr QSize kWindowIconSize(256, 256);

}  // namespace

Application::Application(AppPorts ports, QWidget& mainWindow, QStringList arguments, AppSettings settings)
    : m_mainWindow(mainWindow),
      m_arguments(std::move(arguments)),
      m_errorReporter(std::move(settings.errorReporting)),
      m_services(ports, settings.serviceOrigin) {}

Application::~Application() {
  installErrorReporter(nullptr);
  delete m_rootView;
}

RootView* Application::rootView() const {
  return m_rootView;
}

QCoro::Task<> Application::start() {
  installErrorReporter(&m_errorReporter);
  FrameworkErrorHook::install();

  co_await runStartupStep(QStringLiteral("storage init"), [this] { return m_services.storage().init(); });
  co_await runStartupStep(QStringLiteral("window init"), [this] { return setUpWindow(); });
  // Its body only registers factories, so they are in place before the state holders need them.
  startDetached(runStartupStep(QStringLiteral("locator setup"), [this] { return m_services.registerServices(); }),
                QStringLiteral("locator setup"));

  m_services.createStateHolders();
  showRootView();
}

QCoro::Task<> Application::setUpWindow() {
  const AppPorts& ports = m_services.ports();
  m_startHidden =
      !m_showAsked && m_arguments.contains(QLatin1String(LoginStart::kFlag)) && ports.trayIcon.isAvailable();
  MainWindowSetup setup(ports.windowControl,
                        m_startHidden ? MainWindowSetup::Start::Hidden : MainWindowSetup::Start::Shown);
  co_await setup.run();
  m_windowShaped = true;
}

void Application::showMainWindow() {
  if (!m_windowShaped) {
    m_showAsked = true;
    return;
  }
  m_services.tray().showMainWindow();
}

void Application::showRootView() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  m_mainWindow.setWindowTitle(QStringLiteral("Vantrel Desktop"));
  m_rootView = new RootView(*m_services.context(), &m_mainWindow);
  if (!m_mainWindow.layout()) {
    auto* layout = new QVBoxLayout(&m_mainWindow);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  m_mainWindow.layout()->addWidget(m_rootView);
  if (m_startHidden) {
    // No frame is drawn until the tray opens the window: the tray is the app's one sign of life meanwhile.
    setUpIcons();
  } else {
    // Queued: neither the window's icon nor the tray is part of the first frame, which is on the screen by then;
    // whatever else waits for that frame goes first.
    QObject::connect(
        m_rootView, &RootView::firstFramePainted, m_rootView, [this] { setUpIcons(); }, Qt::QueuedConnection);
  }
  m_rootView->show();
}

void Application::setUpIcons() {
  QApplication::setWindowIcon(QPixmap::fromImage(drawPicture(AssetPaths::logo(), kWindowIconSize)));
  setUpTray();
}

void Application::setUpTray() {
  TrayService& tray = m_services.tray();
  tray.init(m_services.context()->tracker);
  if (!tray.isIconShown())
    m_rootView->navigator().showMessage(
        QStringLiteral("No system tray found: Vantrel is controlled from this window."));
}

}  // namespace vantrel
