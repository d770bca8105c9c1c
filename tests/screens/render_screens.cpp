// Renders every screen, in each of its looks, to PNG files for review by eye:
//   render_screens OUTPUT_DIR
// Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset) at the window's size: 360 x 600, and 360 x 700 for
// the home screen, which grows the window. The screens talk to a local vantrel_devservice, so codes, names and
// failures are the real ones.

#include "api/proxy_sign_in.h"
#include "assets/asset_paths.h"
#include "await_task.h"
#include "core/error_reporting.h"
#include "desktop/tray_clock_icon.h"
#include "desktop/tray_service.h"
#include "dev_service.h"
#include "fake_native_side.h"
#include "screen_fixture.h"
#include "screens/all_set_screen.h"
#include "screens/home_screen.h"
#include "screens/intro_screen.h"
#include "screens/latest_screenshot_panel.h"
#include "screens/monitoring_disclosure_screen.h"
#include "screens/permissions_screen.h"
#include "screens/project_picker.h"
#include "screens/root_view.h"
#include "screens/sign_in_waiting_screen.h"
#include "screens/signed_in_screen.h"
#include "screens/startup_screen.h"
#include "screens/sync_progress_card.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/message_bar.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/page_view.h"
#include "screens/widgets/screen.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"
#include "screens/widgets/thin_progress_bar.h"
#include "screens/widgets/waiting_dots.h"
#include "system_tray_icon.h"
#include "tracking/sync_progress.h"
#include "tracking/tracker_provider.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Waits as a test would, but a look that does not arrive only costs a warning: the picture shows what happened.
void waitUntil(const std::function<bool()>& arrived, const char* what) {
  if (!QTest::qWaitFor(arrived)) std::fprintf(stderr, "render_screens: gave up waiting for %s\n", what);
}

const QString kProfilePath = QStringLiteral("/api/v1/users/me");
const QString kInitPath = QStringLiteral("/api/v1/auth/desktop/init");

// Every look of the shared button, on a page of its own.
class ButtonGalleryScreen : public Screen {
 public:
  explicit ButtonGalleryScreen(Navigator& navigator) : Screen(navigator) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Buttons"), this);
    Theme::applyTextStyle(title, TextStyle::Title);
    auto* note = new QLabel(QStringLiteral("Usable, loading, disabled and without an action."), this);
    Theme::applyTextStyle(note, TextStyle::Secondary);
    note->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(note);
    column->addSpacing(4);

    const auto add = [this, column](const QString& text, const std::function<void(AppButton*)>& setUp) {
      auto* button = new AppButton(text, this);
      button->setOnTap([] {});
      setUp(button);
      column->addWidget(button);
    };
    add(QStringLiteral("Sign in to your account"),
        [](AppButton* b) { b->setIcon(Icons::icon(Icon::Login, Theme::kText)); });
    add(QStringLiteral("Start Timer"), [](AppButton* b) { b->setLoading(true); });
    add(QStringLiteral("Start Timer"), [](AppButton* b) { b->setEnabled(false); });
    add(QStringLiteral("Resume"), [](AppButton* b) {
      b->setFillColor(Theme::kGreen);
      b->setIcon(Icons::icon(Icon::Play, Theme::kText));
    });
    add(QStringLiteral("Stop"), [](AppButton* b) {
      b->setFillColor(Theme::kRed);
      b->setIcon(Icons::icon(Icon::Stop, Theme::kText));
    });
    add(QStringLiteral("End & Start New"), [](AppButton* b) {
      b->setFillColor(Qt::transparent);
      b->setBorderColor(QColor(255, 255, 255, 60));
    });
    add(QStringLiteral(" Continue with SSO "), [](AppButton* b) {
      b->setFillColor(Theme::kFaintFill);
      b->setBorderColor(Theme::kFaintBorder);
    });
    add(QStringLiteral("Does nothing yet"), [](AppButton* b) { b->setOnTap({}); });
    column->addStretch();
  }
};

// The application mark large enough to judge its drawing, and at the sizes the screens use.
class LogoSheetScreen : public Screen {
 public:
  explicit LogoSheetScreen(Navigator& navigator) : Screen(navigator) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 40, 20, 40);
    column->setSpacing(24);
    column->addWidget(new SvgPicture(AssetPaths::logo(), QSize(200, 200), this), 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addStretch();
    for (const int side : {70, 50, 40, 24}) row->addWidget(new SvgPicture(AssetPaths::logo(), QSize(side, side), this));
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
  }
};

// Every illustration side by side at 60 px, named, to judge them as one family; `side` shows them at another size.
class IllustrationSheetScreen : public Screen {
 public:
  IllustrationSheetScreen(Navigator& navigator, int side) : Screen(navigator) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 16, 12, 16);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);
    const QStringList paths = AssetPaths::all().filter(QStringLiteral(":/assets/svgs/"));
    for (int i = 0; i < paths.size(); ++i) {
      auto* cell = new QVBoxLayout;
      cell->setSpacing(4);
      cell->addWidget(new SvgPicture(paths[i], QSize(side, side), this), 0, Qt::AlignHCenter);
      auto* name = new QLabel(QFileInfo(paths[i]).baseName(), this);
      name->setFont(Theme::font(9));
      Theme::setTextColor(name, Theme::kSecondaryText);
      name->setAlignment(Qt::AlignCenter);
      cell->addWidget(name);
      grid->addLayout(cell, i / 4, i % 4);
    }
    grid->setRowStretch(grid->rowCount(), 1);
  }
};

// One look of the window: the fixture it runs on, the window, and the service behind it.
struct Scene {
  DevService& service;
  ScreenFixture& app;
  RootView& root;
  // Set when the look lasts only until the event loop runs again (a request about to finish).
  bool grabNow = false;
  // Lets what the look started come to rest before the window goes.
  std::function<void()> cleanup;

  Navigator& navigator() const { return root.navigator(); }
  template <class T>
  T* find(const char* name) const {
    return root.findChild<T*>(QLatin1String(name));
  }
  // Settles a sign-in so that the approval's user and token are known.
  void approveSignIn() {
    awaitTask(app.auth.initSignIn());
    service.approveSignIn(*app.auth.userCode());
    awaitTask(app.auth.pollForApproval());
  }
  void loadProfile() {
    app.signIn(service.issueAccessToken());
    awaitTask(app.user.fetchUserProfile());
  }
};

// Where each named button of the screen on top sits in the window, for driving the real program by pointer:
//   signInButton 20,309 320x44
void printButtons(const RootView& root) {
  const Screen* top = root.navigator().top();
  if (!top) return;
  for (const AppButton* button : top->findChildren<AppButton*>()) {
    // Buttons scrolled out of a list's view are left out.
    if (button->objectName().isEmpty() || !button->isVisible() || button->visibleRegion().isEmpty()) continue;
    const QRect area(button->mapTo(&root, QPoint(0, 0)), button->size());
    std::printf("  %s %d,%d %dx%d\n", qPrintable(button->objectName()), area.x(), area.y(), area.width(),
                area.height());
  }
}

class Renderer {
 public:
  Renderer(QString directory, DevService& service) : m_directory(std::move(directory)), m_service(service) {}

  // Builds a fresh window on the welcome screen (no one is signed in), lets `look` set the scene, and writes what
  // the window shows.
  void render(const QString& name, const std::function<void(Scene&)>& look) {
    m_service.reset();
    ScreenFixture fixture({m_service.origin(), true});
    RootView root(fixture.context);
    root.navigator().setAnimated(false);
    root.show();
    QTest::qWait(30);
    Scene scene{m_service, fixture, root, false, {}};
    look(scene);
    if (!scene.grabNow) QTest::qWait(40);
    const QString path = QDir(m_directory).filePath(name + u".png");
    if (root.grab().save(path)) {
      std::printf("%s\n", qPrintable(path));
      printButtons(root);
    } else {
      std::fprintf(stderr, "could not write %s\n", qPrintable(path));
      m_failed = true;
    }
    m_service.clearScripts();
    if (scene.cleanup) scene.cleanup();
    QTest::qWait(20);
  }

  bool failed() const { return m_failed; }

 private:
  QString m_directory;
  DevService& m_service;
  bool m_failed = false;
};

// The startup screen while the profile is on its way, in the look `setUp` gives it.
std::function<void(Scene&)> startupLook(const std::function<void(ScreenFixture&)>& setUp) {
  return [setUp](Scene& s) {
    s.service.delayNext(kProfilePath, std::chrono::seconds(30));
    s.app.signIn(s.service.issueAccessToken());
    s.navigator().clearAndShow<StartupScreen>(Transition::None);
    waitUntil([&s] { return s.app.user.state() == ViewState::Busy; }, "the profile request");
    setUp(s.app);
    s.cleanup = [&s] { waitUntil([&s] { return !s.navigator().isOnTop<StartupScreen>(); }, "the startup decision"); };
  };
}

const QString kStartPath = QStringLiteral("/api/v1/me/tracking/start");

// The home screen of a signed-in user, in the window's home shape, once the project list has arrived; with
// `select`, the first project chosen. Then `then` sets the rest of the look.
std::function<void(Scene&)> homeLook(bool select, const std::function<void(Scene&)>& then = {}) {
  return [select, then](Scene& s) {
    s.app.signIn(s.service.issueAccessToken());
    s.root.resize(HomeScreen::kWindowSize);
    s.navigator().clearAndShow<HomeScreen>(Transition::None);
    waitUntil([&s] { return s.app.context.projects.isLoaded(); }, "the project list");
    AssignedProjects& projects = s.app.context.projects;
    if (select && !projects.isEmpty()) projects.select(projects.projects().first());
    if (then) then(s);
  };
}

// A session started on the first project, 12 min 34 s in.
void startSession(Scene& s) {
  awaitTask(s.app.context.tracker.start());
  s.app.time.advance(std::chrono::seconds(754));
}

// A stand-in for a capture: a desktop with a few windows, at a laptop's resolution.
QString fakeCapture(const QString& folder) {
  QImage desktop(2880, 1800, QImage::Format_RGB32);
  QPainter painter(&desktop);
  QLinearGradient ground(0, 0, 2880, 1800);
  ground.setColorAt(0, QColor(0x2D, 0x3A, 0x6B));
  ground.setColorAt(1, QColor(0x7A, 0x4E, 0x9C));
  painter.fillRect(desktop.rect(), ground);
  painter.fillRect(QRect(0, 0, 2880, 60), QColor(0x20, 0x20, 0x28));
  const QRect windows[] = {{220, 200, 1500, 1100}, {1300, 520, 1300, 1000}};
  for (const QRect& window : windows) {
    painter.fillRect(window, QColor(0xF4, 0xF5, 0xF7));
    painter.fillRect(QRect(window.topLeft(), QSize(window.width(), 70)), QColor(0xD9, 0xDC, 0xE3));
    for (int line = 0; line < 9; ++line) {
      painter.fillRect(
          QRect(window.left() + 80, window.top() + 160 + line * 90, window.width() * 2 / 3 - line * 40, 34),
          QColor(0xB8, 0xBE, 0xCC));
    }
  }
  painter.end();
  const QString path = QDir(folder).filePath(QStringLiteral("capture.png"));
  desktop.save(path);
  return path;
}

// The tray's clock at each panel size, a sheet for each device pixel ratio (tray_clock_x1.png, _x1_5, _x2): in the
// device's pixels as a dark and a light panel show it, then four times larger to judge its pixels; and the tray's
// menu for each state of a session.
bool renderTray(const QString& directory, DevService& service) {
  const QIcon clock = trayClockIcon();
  constexpr int kZoom = 4;
  constexpr int kLargest = 96;  // 48 px at twice the pixels
  constexpr int kColumn = 20 + kLargest + 10 + kLargest * kZoom + 20;
  constexpr int kGround = 20 + kLargest * kZoom + 20;
  const QList<int> sizes = trayClockPanelSizes();
  bool written = true;
  for (const qreal ratio : {1.0, 1.5, 2.0}) {
    QImage sheet(kColumn * sizes.size(), 2 * kGround, QImage::Format_ARGB32);
    sheet.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&sheet);
    painter.fillRect(QRect(0, kGround, sheet.width(), kGround), QColor(0xEE, 0xEE, 0xEE));
    for (int i = 0; i < sizes.size(); ++i) {
      QImage pixels = clock.pixmap(QSize(sizes[i], sizes[i]), ratio).toImage();
      pixels.setDevicePixelRatio(1.0);
      const QImage large = pixels.scaled(pixels.size() * kZoom, Qt::KeepAspectRatio, Qt::FastTransformation);
      for (const int top : {0, kGround}) {
        painter.drawImage(kColumn * i + 20, top + 20, pixels);
        painter.drawImage(kColumn * i + 20 + kLargest + 10, top + 20, large);
      }
    }
    painter.end();
    const QString name = QStringLiteral("tray_clock_x%1.png").arg(QString::number(ratio).replace(u'.', u'_'));
    written = sheet.save(QDir(directory).filePath(name)) && written;
  }

  service.reset();
  ScreenFixture app({service.origin(), true});
  app.signIn(service.issueAccessToken());
  TrackerProvider& tracker = app.context.tracker;
  app.services.tray().init(tracker);
  const auto saveMenu = [&](const QString& name) {
    std::unique_ptr<QMenu> menu(makeTrayMenu(app.trayIcon.menu()));
    menu->adjustSize();
    const QString path = QDir(directory).filePath(name + u".png");
    written = menu->grab().save(path) && written;
    std::printf("%s\n", qPrintable(path));
  };
  saveMenu(QStringLiteral("tray_menu_idle"));
  awaitTask(app.context.projects.fetch());
  app.context.projects.select(app.context.projects.projects().first());
  awaitTask(tracker.start());
  app.time.advance(std::chrono::seconds(3 * 3600 + 7 * 60 + 42));
  awaitTask(tracker.pause());
  saveMenu(QStringLiteral("tray_menu_paused"));
  awaitTask(tracker.resume());
  saveMenu(QStringLiteral("tray_menu_active"));
  awaitTask(tracker.end());
  return written;
}

// Shows the home screen's sync card as a replay would, until the screen renders again.
void showSyncProgress(Scene& s, const SyncProgress& progress) {
  s.find<SyncProgressCard>("syncProgressCard")->render(progress);
  s.find<QWidget>("syncProgressSlot")->show();
  // An indeterminate bar starts with its segment off the left edge: the picture is taken mid-sweep.
  QTest::qWait(ThinProgressBar::kSweepMs / 2);
  s.grabNow = true;
}

void dragPagesBy(PageView* pages, int dx) {
  const QPointF start(pages->width() / 2.0, pages->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, start, pages->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(pages, &press);
  for (int step = 1; step <= 4; ++step) {
    const QPointF at = start + QPointF(dx * step / 4.0, 0);
    QMouseEvent move(QEvent::MouseMove, at, pages->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pages, &move);
  }
}

}  // namespace

// What GNOME on Wayland lets an ordinary program record: active time from its idle monitor, and no window names.
channels::ChannelValue gnomeLimits() {
  using Value = channels::ChannelValue;
  return Value(Value::List{
      Value(Value::Map{{"what", Value("activity")},
                       {"off", Value(false)},
                       {"notice", Value("Activity is active time only: GNOME doesn't let apps count keys and clicks, "
                                        "so they show as 0.")}}),
      Value(Value::Map{{"what", Value("activeApp")},
                       {"off", Value(true)},
                       {"notice", Value("Apps in use aren't named: GNOME doesn't tell other apps which window is "
                                        "in front.")}})});
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_screens OUTPUT_DIR\n");
    return 2;
  }
  const QString directory = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(directory)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  Theme::apply(app);
  DevService service;
  if (!service.isRunning()) {
    std::fprintf(stderr, "%s\n", qPrintable(service.errorString()));
    return 1;
  }
  Renderer renderer(directory, service);

  // Its first frame, drawn before the fonts are read: the logo and the progress indicator, the texts' places kept.
  renderer.render(QStringLiteral("startup_first_frame"), [](Scene& s) {
    s.service.delayNext(kProfilePath, std::chrono::seconds(30));
    s.app.signIn(s.service.issueAccessToken());
    s.navigator().clearAndShow<StartupScreen>(Transition::None);
    s.grabNow = true;
    s.cleanup = [&s] { waitUntil([&s] { return !s.navigator().isOnTop<StartupScreen>(); }, "the startup decision"); };
  });
  renderer.render(QStringLiteral("startup_loading"), startupLook([](ScreenFixture&) {}));
  renderer.render(QStringLiteral("startup_no_profile"),
                  startupLook([](ScreenFixture& f) { f.user.setState(ViewState::NoDataAvailable); }));
  renderer.render(QStringLiteral("startup_error"), startupLook([](ScreenFixture& f) {
                    f.user.setError(QStringLiteral("Could not load your profile"));
                  }));

  renderer.render(QStringLiteral("welcome"), [](Scene&) {});
  // The service turned the stored sign-in away at start: the welcome screen says why.
  renderer.render(QStringLiteral("welcome_sign_in_expired"), [](Scene& s) {
    s.app.signIn(s.service.issueAccessToken());
    s.service.expireAllTokens();
    s.navigator().clearAndShow<StartupScreen>(Transition::None);
    waitUntil([&s] { return s.navigator().messageBar()->isVisible(); }, "the message bar");
    waitUntil([&s] { return s.navigator().isOnTop<WelcomeScreen>(); }, "the welcome screen");
  });
  renderer.render(QStringLiteral("welcome_starting"), [](Scene& s) {
    s.service.delayNext(kInitPath, std::chrono::seconds(30));
    auto starting = s.app.auth.initSignIn();
    s.cleanup = [&s] { waitUntil([&s] { return !s.app.auth.isLoading(); }, "the sign-in start"); };
  });
  renderer.render(QStringLiteral("welcome_start_failed"), [](Scene& s) {
    s.service.failNext(kInitPath, 503, QStringLiteral("Down for maintenance"));
    tap(s.find<AppButton>("signInButton"));
    waitUntil([&s] { return s.navigator().messageBar()->isVisible(); }, "the message bar");
  });

  renderer.render(QStringLiteral("sign_in_waiting"), [](Scene& s) {
    awaitTask(s.app.auth.initSignIn());
    s.navigator().push<SignInWaitingScreen>();
    waitUntil([&s] { return s.app.time.nextDue().has_value(); }, "the first poll's answer");
    s.find<WaitingDots>("waitingDots")->setProgress(0.3);
    s.grabNow = true;
  });
  // Where no browser could be opened the screen shows the address and the code to carry over by hand.
  renderer.render(QStringLiteral("sign_in_waiting_no_browser"), [](Scene& s) {
    s.app.browser.accept = false;
    awaitTask(s.app.auth.initSignIn());
    s.navigator().push<SignInWaitingScreen>();
    waitUntil([&s] { return s.app.time.nextDue().has_value(); }, "the first poll's answer");
    s.find<WaitingDots>("waitingDots")->setProgress(0.3);
    s.grabNow = true;
  });
  // "Open browser again" failed: the screen switched to the address and says why.
  renderer.render(QStringLiteral("sign_in_waiting_reopen_failed"), [](Scene& s) {
    awaitTask(s.app.auth.initSignIn());
    s.navigator().push<SignInWaitingScreen>();
    waitUntil([&s] { return s.app.time.nextDue().has_value(); }, "the first poll's answer");
    s.app.browser.accept = false;
    tap(s.find<AppButton>("openBrowserAgainButton"));
    QTest::qWait(40);
    s.find<WaitingDots>("waitingDots")->setProgress(0.3);
    s.grabNow = true;
  });
  // Polls have failed for half a minute: the quiet notice under the dots.
  renderer.render(QStringLiteral("sign_in_waiting_unreachable"), [](Scene& s) {
    awaitTask(s.app.auth.initSignIn());
    s.service.failNext(QStringLiteral("/api/v1/auth/desktop/poll"), 503, QStringLiteral("Down"), 100);
    s.navigator().push<SignInWaitingScreen>();
    for (int round = 0; round < 11; ++round) {
      waitUntil([&s] { return s.app.time.nextDue() == std::chrono::milliseconds(3000); }, "a failed poll");
      s.app.time.advance(std::chrono::seconds(3));
    }
    waitUntil([&s] { return s.app.time.nextDue().has_value(); }, "the next poll's failure");
    s.find<WaitingDots>("waitingDots")->setProgress(0.3);
    s.grabNow = true;
  });
  // A request met a proxy that wants a login: the question over the welcome screen, then after a refused login.
  static const auto askFor = [](ProxySignIn* proxy, QString name, quint64 sentWith) -> QCoro::Task<> {
    co_await proxy->waitForLogin(name, sentWith);
  };
  enum class ProxyLook { Asking, Refused, Trying };
  const auto proxyQuestion = [](ProxyLook look) {
    return [look](Scene& s) {
      const bool refused = look == ProxyLook::Refused;
      ProxySignIn& proxy = s.app.context.proxySignIn;
      const QString name = QStringLiteral("proxy.corp.example:3128");
      startDetached(askFor(&proxy, name, proxy.loginsGiven()), QStringLiteral("render"));
      waitUntil([&proxy] { return proxy.question().has_value(); }, "the proxy's question");
      if (refused) {
        proxy.answer(QStringLiteral("j.doe"), QStringLiteral("not-it"));
        startDetached(askFor(&proxy, name, proxy.loginsGiven()), QStringLiteral("render"));
        waitUntil([&proxy] { return proxy.question().has_value(); }, "the proxy's second question");
      } else {
        QTest::keyClicks(s.find<QLineEdit>("proxyUser"), QStringLiteral("j.doe"));
      }
      QTest::keyClicks(s.find<QLineEdit>("proxyPassword"), QStringLiteral("secret"));
      if (look == ProxyLook::Trying) {
        proxy.answer(QStringLiteral("j.doe"), QStringLiteral("secret"));
        s.grabNow = true;
      }
      s.cleanup = [&proxy] {
        proxy.decline();
        proxy.requestCameBack(proxy.loginsGiven());
      };
    };
  };
  renderer.render(QStringLiteral("proxy_sign_in"), proxyQuestion(ProxyLook::Asking));
  renderer.render(QStringLiteral("proxy_sign_in_refused"), proxyQuestion(ProxyLook::Refused));
  renderer.render(QStringLiteral("proxy_sign_in_trying"), proxyQuestion(ProxyLook::Trying));
  // The same through a proxy that is not there: the notice names it.
  renderer.render(QStringLiteral("sign_in_waiting_proxy_unreachable"), [](Scene& s) {
    awaitTask(s.app.auth.initSignIn());
    // A name that never resolves.
    qputenv("http_proxy", "http://proxy.corp.invalid:3128");
    s.navigator().push<SignInWaitingScreen>();
    const auto* notice = s.find<QWidget>("unreachableNotice");
    for (int step = 0; step < 100 && !notice->isVisible(); ++step) {
      waitUntil([&s] { return s.app.time.nextDue().has_value(); }, "the next poll");
      // The failure comes in real time; the request's own time-out is due on virtual time meanwhile.
      QTest::qWait(30);
      s.app.time.advance(*s.app.time.nextDue());
    }
    s.find<WaitingDots>("waitingDots")->setProgress(0.3);
    s.cleanup = [] { qunsetenv("http_proxy"); };
  });
  renderer.render(QStringLiteral("signed_in"), [](Scene& s) {
    s.approveSignIn();
    s.navigator().clearAndShow<SignedInScreen>(Transition::None);
  });

  renderer.render(QStringLiteral("permissions"),
                  [](Scene& s) { s.navigator().clearAndShow<PermissionsScreen>(Transition::None); });
  renderer.render(QStringLiteral("permissions_granting"), [](Scene& s) {
    s.app.grant(AppPermission::screenCapture);
    s.navigator().clearAndShow<PermissionsScreen>(Transition::None);
    QTest::qWait(40);
    auto granting = s.app.permissions.request(AppPermission::appUsage);
    s.grabNow = true;
    s.cleanup = [&s] {
      waitUntil([&s] { return !s.app.permissions.isRequesting(AppPermission::appUsage); }, "the consent");
    };
  });
  renderer.render(QStringLiteral("permissions_all_granted"), [](Scene& s) {
    for (AppPermission permission : allPermissions()) s.app.grant(permission);
    s.navigator().clearAndShow<PermissionsScreen>(Transition::None);
  });
  renderer.render(QStringLiteral("permissions_scrolled"), [](Scene& s) {
    s.app.grant(AppPermission::screenCapture);
    s.navigator().clearAndShow<PermissionsScreen>(Transition::None);
    QTest::qWait(40);
    QScrollBar* bar = s.find<QScrollArea>("permissionsScroll")->verticalScrollBar();
    bar->setValue(bar->maximum());
  });

  for (int page = 0; page < IntroScreen::kPages; ++page) {
    renderer.render(QStringLiteral("intro_%1").arg(page + 1), [page](Scene& s) {
      auto* intro = s.navigator().clearAndShow<IntroScreen>(Transition::None);
      intro->pages()->setCurrentIndex(page, false);
    });
  }
  renderer.render(QStringLiteral("intro_dragging"), [](Scene& s) {
    auto* intro = s.navigator().clearAndShow<IntroScreen>(Transition::None);
    QTest::qWait(40);
    dragPagesBy(intro->pages(), -150);
    s.grabNow = true;
  });

  renderer.render(QStringLiteral("all_set"), [](Scene& s) {
    s.loadProfile();
    s.navigator().clearAndShow<AllSetScreen>(Transition::None);
  });
  renderer.render(QStringLiteral("all_set_no_name"),
                  [](Scene& s) { s.navigator().clearAndShow<AllSetScreen>(Transition::None); });

  renderer.render(QStringLiteral("disclosure"),
                  [](Scene& s) { s.navigator().clearAndShow<MonitoringDisclosureScreen>(Transition::None); });
  renderer.render(QStringLiteral("disclosure_limited"), [](Scene& s) {
    auto native = std::make_shared<FakeNativeSide>(s.app.messenger);
    native->limits = gnomeLimits();
    s.navigator().clearAndShow<MonitoringDisclosureScreen>(Transition::None);
    waitUntil([&s] { return s.app.context.recordingLimits.limits().size() == 2; }, "the limits");
    s.cleanup = [native] {};
  });
  renderer.render(QStringLiteral("disclosure_scrolled"), [](Scene& s) {
    s.navigator().clearAndShow<MonitoringDisclosureScreen>(Transition::None);
    QTest::qWait(40);
    QScrollBar* bar = s.find<QScrollArea>("disclosureScroll")->verticalScrollBar();
    bar->setValue(bar->maximum());
  });

  renderer.render(QStringLiteral("home_idle"), homeLook(true));
  renderer.render(QStringLiteral("home_idle_recording_limited"), homeLook(true, [](Scene& s) {
                    auto native = std::make_shared<FakeNativeSide>(s.app.messenger);
                    native->limits = gnomeLimits();
                    startDetached(s.app.context.recordingLimits.refresh(), QStringLiteral("render"));
                    waitUntil([&s] { return s.app.context.recordingLimits.limits().size() == 2; }, "the notice");
                    s.cleanup = [native] {};
                  }));
  renderer.render(QStringLiteral("home_no_selection"), homeLook(false));
  renderer.render(QStringLiteral("home_no_projects"), [](Scene& s) {
    s.service.setProjects(QJsonArray());
    homeLook(false)(s);
  });
  renderer.render(QStringLiteral("home_starting"), homeLook(true, [](Scene& s) {
                    s.service.delayNext(kStartPath, std::chrono::seconds(30));
                    tap(s.find<AppButton>("startTimerButton"));
                    s.cleanup = [&s] { waitUntil([&s] { return !s.app.context.tracker.isStarting(); }, "the start"); };
                  }));
  renderer.render(QStringLiteral("home_start_failed"), homeLook(true, [](Scene& s) {
                    s.service.failNext(kStartPath, 500, QStringLiteral("Time log store down"));
                    tap(s.find<AppButton>("startTimerButton"));
                    waitUntil([&s] { return s.navigator().messageBar()->isVisible(); }, "the message bar");
                  }));
  renderer.render(QStringLiteral("home_unended_session"), homeLook(true, [](Scene& s) {
                    s.service.failNext(kStartPath, 409, QStringLiteral("You already have an active timer"));
                    tap(s.find<AppButton>("startTimerButton"));
                    waitUntil([&s] { return s.app.context.unended.isOffered(); }, "the banner");
                  }));
  renderer.render(QStringLiteral("home_session_left_open"), [](Scene& s) {
    // Killed at 10:05 an hour into a session on Mobile App; the app opens again at 10:20.
    const QDateTime start = s.app.time.now().addSecs(-4500);
    s.app.keepLiveSession({.timeLogId = QStringLiteral("c0ffee00-0000-4000-8000-000000000001"),
                           .projectId = QStringLiteral("8c2e5a7d-1b3f-4e6a-8d9c-0f4b2a6e7c22"),
                           .projectName = QStringLiteral("Mobile App"),
                           .startedAt = start,
                           .elapsedSeconds = 3600,
                           .savedAt = start.addSecs(3600)});
    homeLook(false, [](Scene& s) {
      s.app.context.tracker.offerLeftSession();
      waitUntil([&s] { return s.app.context.unended.isOffered(); }, "the banner");
    })(s);
  });
  renderer.render(QStringLiteral("home_active"), homeLook(true, startSession));
  renderer.render(
      QStringLiteral("home_active_screenshot"), homeLook(true, [](Scene& s) {
        startSession(s);
        // The renderer has no native side to capture with: the panel is handed a picture directly.
        s.find<LatestScreenshotPanel>("latestScreenshotPanel")->setScreenshot(fakeCapture(s.app.folder.path()));
      }));
  renderer.render(QStringLiteral("home_recording_unavailable"), homeLook(true, [](Scene& s) {
                    auto native = std::make_shared<FakeNativeSide>(s.app.messenger);
                    native->listenError = channels::ChannelError{
                        "unavailable", "Activity can't be counted in this session: no X11 display", {}};
                    native->captureError = channels::ChannelError{
                        "unavailable", "Screenshots can't be taken in this session: no X11 display", {}};
                    startSession(s);
                    waitUntil([&s] { return s.app.context.recordingLimits.limits().size() == 2; }, "the notice");
                    s.cleanup = [native] {};
                  }));
  // A wlroots desktop without access to the input devices: activity is active time only.
  renderer.render(QStringLiteral("home_recording_limited"), homeLook(true, [](Scene& s) {
                    using Value = channels::ChannelValue;
                    auto native = std::make_shared<FakeNativeSide>(s.app.messenger);
                    native->limits = Value(Value::List{Value(Value::Map{
                        {"what", Value("activity")},
                        {"off", Value(false)},
                        {"notice", Value("Activity is active time only: sway doesn't let apps count keys and "
                                         "clicks, so they show as 0.")}})});
                    startSession(s);
                    waitUntil([&s] { return !s.app.context.recordingLimits.limits().isEmpty(); }, "the notice");
                    s.cleanup = [native] {};
                  }));
  renderer.render(QStringLiteral("home_uploads_waiting"), homeLook(true, [](Scene& s) {
                    auto native = std::make_shared<FakeNativeSide>(s.app.messenger);
                    native->monitors = 2;
                    DevService::Answer down;
                    down.status = 503;
                    s.service.script(QStringLiteral("/api/v1/me/tracking/activities"), down, 100);
                    s.service.script(QStringLiteral("/api/v1/me/tracking/screenshots"), down, 100);
                    startSession(s);
                    const SamplingOutbox& outbox = s.app.context.outbox;
                    waitUntil(
                        [&outbox] { return outbox.holdup() && !outbox.isSending() && outbox.waitingSamples() == 3; },
                        "the samples kept back");
                    s.cleanup = [native, &s] { s.service.clearScripts(); };
                  }));
  renderer.render(QStringLiteral("home_active_folded"), homeLook(true, [](Scene& s) {
                    startSession(s);
                    tap(s.find<AppButton>("screenshotToggleButton"));
                  }));
  renderer.render(QStringLiteral("home_paused"), homeLook(true, [](Scene& s) {
                    startSession(s);
                    awaitTask(s.app.context.tracker.pause());
                  }));
  renderer.render(QStringLiteral("home_slept"), homeLook(true, [](Scene& s) {
                    startSession(s);
                    s.app.systemSleep.announce();
                    waitUntil([&s] { return s.app.systemSleep.isReleased(); }, "the pause before the sleep");
                    s.app.time.sleepMachine(std::chrono::minutes(7 * 60 + 12));
                    s.app.systemSleep.wake();
                  }));
  renderer.render(QStringLiteral("home_completed"), homeLook(true, [](Scene& s) {
                    awaitTask(s.app.user.fetchUserProfile());
                    startSession(s);
                    awaitTask(s.app.context.tracker.end());
                  }));
  // A sign-in inside a running app loads no profile: the greeting falls back to "User".
  renderer.render(QStringLiteral("home_completed_no_profile"), homeLook(true, [](Scene& s) {
                    startSession(s);
                    awaitTask(s.app.context.tracker.end());
                  }));
  // The renderer has no offline sessions to replay: the card is handed where a replay stands directly.
  renderer.render(QStringLiteral("home_syncing_preparing"), homeLook(true, [](Scene& s) {
                    showSyncProgress(s, {true, 1, 1, 0, 0});
                  }));
  renderer.render(QStringLiteral("home_syncing_uploading"), homeLook(true, [](Scene& s) {
                    showSyncProgress(s, {true, 3, 2, 4, 10});
                  }));
  renderer.render(QStringLiteral("home_picker_open"), homeLook(true, [](Scene& s) {
                    s.find<ProjectPicker>("projectPicker")->setOpen(true);
                    QTest::qWait(200);
                  }));
  renderer.render(QStringLiteral("home_picker_search"), homeLook(true, [](Scene& s) {
                    s.find<ProjectPicker>("projectPicker")->setOpen(true);
                    QTest::keyClicks(s.find<QLineEdit>("projectSearchField"), QStringLiteral("app"));
                    QTest::qWait(200);
                  }));
  renderer.render(QStringLiteral("home_picker_no_match"), homeLook(true, [](Scene& s) {
                    s.find<ProjectPicker>("projectPicker")->setOpen(true);
                    QTest::keyClicks(s.find<QLineEdit>("projectSearchField"), QStringLiteral("zzz"));
                    QTest::qWait(200);
                  }));
  // Names come from the service; a long one takes two lines at most, in the field and in the list.
  renderer.render(QStringLiteral("home_picker_long_name"), [](Scene& s) {
    const QString name = QStringLiteral(
        "Quarterly customer research synthesis and roadmap alignment for the "
        "enterprise analytics platform relaunch");
    s.service.setProjects({QJsonObject{{"id", "1b6f4c1e-2a57-4d0e-9a1c-5e3f7d2b8c41"}, {"name", name}},
                           QJsonObject{{"id", "2b6f4c1e-2a57-4d0e-9a1c-5e3f7d2b8c42"}, {"name", "Mobile App"}},
                           QJsonObject{{"id", "3b6f4c1e-2a57-4d0e-9a1c-5e3f7d2b8c43"}}});
    homeLook(true)(s);
    s.find<ProjectPicker>("projectPicker")->setOpen(true);
    QTest::qWait(200);
  });
  renderer.render(QStringLiteral("home_picker_error"), [](Scene& s) {
    s.service.failNext(QStringLiteral("/api/v1/me/projects"), 500, QStringLiteral("Project store down"));
    homeLook(false)(s);
    s.find<ProjectPicker>("projectPicker")->setOpen(true);
    QTest::qWait(200);
  });
  renderer.render(QStringLiteral("settings"), homeLook(true, [](Scene& s) {
                    awaitTask(s.app.user.fetchUserProfile());
                    s.app.auth.loadAppVersion();
                    tap(s.find<AppButton>("homeSettingsButton"));
                  }));
  renderer.render(QStringLiteral("settings_no_profile"), homeLook(true, [](Scene& s) {
                    s.app.auth.loadAppVersion();
                    tap(s.find<AppButton>("homeSettingsButton"));
                  }));
  // Names and addresses of any length: cut inside the card, which keeps its width.
  renderer.render(QStringLiteral("settings_long_texts"), homeLook(true, [](Scene& s) {
                    s.service.setProfileFields(
                        {{"firstName", "Bartholomew Alexander"},
                         {"lastName", "Featherstonehaugh-Cholmondeley"},
                         {"jobTitle", "Senior Principal Customer Research and Insights Coordinator"},
                         {"email", "bartholomew.featherstonehaugh-cholmondeley@research-division.example.com"}});
                    awaitTask(s.app.user.fetchUserProfile());
                    tap(s.find<AppButton>("homeSettingsButton"));
                  }));
  renderer.render(QStringLiteral("settings_role_only"), homeLook(true, [](Scene& s) {
                    s.service.setProfileFields({{"jobTitle", QJsonValue::Null}, {"email", ""}});
                    awaitTask(s.app.user.fetchUserProfile());
                    s.app.auth.loadAppVersion();
                    tap(s.find<AppButton>("homeSettingsButton"));
                  }));

  renderer.render(QStringLiteral("buttons"), [](Scene& s) { s.navigator().push<ButtonGalleryScreen>(); });
  renderer.render(QStringLiteral("logo"), [](Scene& s) { s.navigator().push<LogoSheetScreen>(); });
  renderer.render(QStringLiteral("illustrations"), [](Scene& s) { s.navigator().push<IllustrationSheetScreen>(60); });
  renderer.render(QStringLiteral("illustrations_small"),
                  [](Scene& s) { s.navigator().push<IllustrationSheetScreen>(30); });
  const bool trayWritten = renderTray(directory, service);
  return renderer.failed() || !trayWritten ? 1 : 0;
}
