// Every screen at the scale this program runs at (QT_SCALE_FACTOR, which Qt reads once at start: ctest runs it at 1,
// 1.5 and 2): every text has the room it needs, every picture is drawn for the device's pixels rather than scaled up
// from a drawing of fewer, and nothing lies outside the window.
#include "assets/asset_paths.h"
#include "assets/picture.h"
#include "await_task.h"
#include "fake_native_side.h"
#include "screen_fixture.h"
#include "screens/all_set_screen.h"
#include "screens/home_screen.h"
#include "screens/intro_screen.h"
#include "screens/monitoring_disclosure_screen.h"
#include "screens/permissions_screen.h"
#include "screens/project_picker.h"
#include "screens/root_view.h"
#include "screens/sign_in_waiting_screen.h"
#include "screens/signed_in_screen.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/page_view.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen.h"
#include "screens/widgets/svg_picture.h"
#include "shared_dev_service.h"
#include "tracking/tracker_provider.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kWait = 10000;

// A fresh window, as the program shows it, with one look set on it.
struct Window {
  explicit Window(DevService& service) : app({.origin = service.origin(), .store = true}), root(app.context) {
    root.navigator().setAnimated(false);
  }
  Navigator& navigator() { return root.navigator(); }
  template <class T>
  T* find(const char* name) {
    return root.findChild<T*>(QLatin1String(name));
  }

  ScreenFixture app;
  RootView root;
  // The desktop's side, for a look that needs one.
  std::unique_ptr<FakeNativeSide> native;
};

using Look = std::function<void(Window&, DevService&)>;

void home(Window& w, DevService& service) {
  w.app.signIn(service.issueAccessToken());
  awaitTask(w.app.user.fetchUserProfile());
  QVERIFY(openHome(w.navigator()));
  AssignedProjects& projects = w.app.context.projects;
  QVERIFY(!projects.isEmpty());
  projects.select(projects.projects().first());
}

void tracking(Window& w, DevService& service) {
  home(w, service);
  awaitTask(w.app.context.tracker.start());
  QVERIFY(w.app.time.waitUntilAnswered());
  w.app.time.advance(std::chrono::seconds(754));
}

template <class T>
Look plain() {
  return [](Window& w, DevService&) { w.navigator().clearAndShow<T>(Transition::None); };
}

// Whether `widget` lies inside a scrolled area, which shows only part of what it holds by design.
bool isScrolled(const QWidget* widget, const QWidget* root) {
  for (const QWidget* parent = widget->parentWidget(); parent && parent != root; parent = parent->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(parent)) return true;
  }
  return false;
}

// The text `widget` shows, for the kinds of widget that show one.
std::optional<QString> shownText(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const AppButton*>(widget)) return button->text();
  if (const auto* paragraph = qobject_cast<const Paragraph*>(widget)) return paragraph->text();
  return std::nullopt;
}

// What of `widget`'s text does not fit its room ("34 px too narrow"); empty when all of it does.
QString textOverflow(const QWidget* widget) {
  if (shownText(widget).value_or(QString()).isEmpty()) return {};
  QSize needed;
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    // One line needs the font's height, not its line spacing: the leading below the last line stays empty.
    const QMargins margins =
        label->contentsMargins() + QMargins(label->margin(), label->margin(), label->margin(), label->margin());
    needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width()))
                               : QSize(label->sizeHint().width(),
                                       QFontMetrics(label->font()).height() + margins.top() + margins.bottom());
  } else if (qobject_cast<const AppButton*>(widget)) {
    // It would cut a label too long for it; the screens' own labels must never need that.
    needed = QSize(widget->sizeHint().width(), QFontMetrics(widget->font()).height());
  } else {
    // A paragraph: it wraps.
    needed = QSize(0, widget->heightForWidth(widget->width()));
  }
  if (needed.width() > widget->width()) return QStringLiteral("%1 px too narrow").arg(needed.width() - widget->width());
  if (needed.height() > widget->height())
    return QStringLiteral("%1 px too low").arg(needed.height() - widget->height());
  return {};
}

// Whether the picture shows one of our drawings drawn at its size in device pixels.
bool drawnForTheDevice(SvgPicture* picture) {
  const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (!qFuzzyCompare(shown.devicePixelRatio(), picture->devicePixelRatioF())) return false;
  for (const QString& path : AssetPaths::all()) {
    if (drawPicture(path, shown.size()) == shown) return true;
  }
  return false;
}

QString describe(const QWidget* widget) {
  const QString name = widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
  return QStringLiteral("%1 %2 \"%3\"")
      .arg(QString::fromLatin1(widget->metaObject()->className()), name,
           shownText(widget).value_or(QString()).left(40));
}

}  // namespace

Q_DECLARE_METATYPE(Look)

class TestHighDensity : public DevServiceSuite {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  void everyScreenFitsAndIsSharp_data() {
    QTest::addColumn<Look>("look");
    QTest::newRow("welcome") << plain<WelcomeScreen>();
    QTest::newRow("sign-in waiting") << Look([](Window& w, DevService&) {
      awaitTask(w.app.auth.initSignIn());
      w.navigator().push<SignInWaitingScreen>();
    });
    QTest::newRow("sign-in waiting, no browser") << Look([](Window& w, DevService&) {
      w.app.browser.accept = false;
      awaitTask(w.app.auth.initSignIn());
      w.navigator().push<SignInWaitingScreen>();
    });
    QTest::newRow("signed in") << Look([](Window& w, DevService& service) {
      awaitTask(w.app.auth.initSignIn());
      service.approveSignIn(*w.app.auth.userCode());
      awaitTask(w.app.auth.pollForApproval());
      w.navigator().clearAndShow<SignedInScreen>(Transition::None);
    });
    QTest::newRow("permissions") << plain<PermissionsScreen>();
    for (int page = 0; page < IntroScreen::kPages; ++page) {
      QTest::addRow("introduction, page %d", page + 1) << Look([page](Window& w, DevService&) {
        w.navigator().clearAndShow<IntroScreen>(Transition::None)->pages()->setCurrentIndex(page, false);
      });
    }
    QTest::newRow("all set") << Look([](Window& w, DevService& service) {
      w.app.signIn(service.issueAccessToken());
      awaitTask(w.app.user.fetchUserProfile());
      w.navigator().clearAndShow<AllSetScreen>(Transition::None);
    });
    QTest::newRow("monitoring disclosure") << plain<MonitoringDisclosureScreen>();
    QTest::newRow("home, idle") << Look(home);
    QTest::newRow("home, project list open") << Look([](Window& w, DevService& service) {
      home(w, service);
      w.find<ProjectPicker>("projectPicker")->setOpen(true);
    });
    QTest::newRow("home, tracking") << Look(tracking);
    // A desktop that counts no keys: the notice under a session's screenshot.
    QTest::newRow("home, tracking on a limited desktop") << Look([](Window& w, DevService& service) {
      using Value = channels::ChannelValue;
      w.native = std::make_unique<FakeNativeSide>(w.app.messenger);
      w.native->limits = Value(Value::List{Value(Value::Map{
          {"what", Value("activity")},
          {"off", Value(false)},
          {"notice", Value("Activity is active time only: sway doesn't let apps count keys and clicks.")}})});
      tracking(w, service);
      QVERIFY(QTest::qWaitFor([&w] { return !w.app.context.recordingLimits.limits().isEmpty(); }, kWait));
    });
    QTest::newRow("home, paused") << Look([](Window& w, DevService& service) {
      tracking(w, service);
      awaitTask(w.app.context.tracker.pause());
    });
    QTest::newRow("home, day complete") << Look([](Window& w, DevService& service) {
      tracking(w, service);
      awaitTask(w.app.context.tracker.end());
    });
    QTest::newRow("settings") << Look([](Window& w, DevService& service) {
      home(w, service);
      w.app.auth.loadAppVersion();
      tap(w.find<AppButton>("homeSettingsButton"));
    });
  }

  void everyScreenFitsAndIsSharp() {
    QFETCH(Look, look);
    Window window(service());
    window.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.root, kWait));
    look(window, service());
    if (QTest::currentTestFailed()) return;
    Navigator& navigator = window.navigator();
    QVERIFY(QTest::qWaitFor(
        [&navigator] {
          return navigator.top() && navigator.top()->hasPaintedFirstFrame() && !navigator.isTransitionRunning();
        },
        kWait));
    // The layouts settle what the look changed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0;
    QCOMPARE(window.root.devicePixelRatioF(), scale);

    Screen* top = navigator.top();
    const QSize content = top->minimumSizeHint();
    QVERIFY2(content.height() <= top->height() && content.width() <= top->width(),
             qPrintable(QStringLiteral("the screen needs %1 x %2 of its %3 x %4")
                            .arg(content.width())
                            .arg(content.height())
                            .arg(top->width())
                            .arg(top->height())));

    const QRect inside = window.root.rect();
    int texts = 0;
    for (QWidget* widget : window.root.findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(&window.root) || widget->window() != &window.root) continue;
      const QRect place(widget->mapTo(&window.root, QPoint(0, 0)), widget->size());
      if (!isScrolled(widget, &window.root)) {
        QVERIFY2(inside.contains(place), qPrintable(describe(widget) + u" lies outside the window"));
      }
      const QString overflow = textOverflow(widget);
      QVERIFY2(overflow.isEmpty(), qPrintable(describe(widget) + u": " + overflow));
      if (shownText(widget)) ++texts;
      if (auto* picture = qobject_cast<SvgPicture*>(widget)) {
        QVERIFY2(drawnForTheDevice(picture), qPrintable(describe(widget) + u" is not drawn at the device's pixels"));
      }
    }
    QVERIFY(texts > 0);
  }
};

QTEST_MAIN(TestHighDensity)
#include "test_high_density.moc"
