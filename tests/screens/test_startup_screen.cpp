#include "screen_fixture.h"
#include "screens/root_view.h"
#include "screens/startup_screen.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/spinner.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"

#include <QEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

using vantrel::Navigator;
using vantrel::RootView;
using vantrel::Screen;
using vantrel::Spinner;
using vantrel::StartupScreen;
using vantrel::SvgPicture;
using vantrel::Theme;
using vantrel::Transition;
using vantrel::ViewState;
using vantrel::WelcomeScreen;
using namespace vantrel::test;

namespace {

struct StartupPage {
  ScreenFixture fixture;
  Navigator navigator{fixture.context};
  StartupScreen* screen = navigator.clearAndShow<StartupScreen>(Transition::None);

  QLabel* label(const char* name) const { return screen->findChild<QLabel*>(QLatin1String(name)); }
  Spinner* spinner() const { return screen->findChild<Spinner*>(QStringLiteral("startupSpinner")); }
  bool shows(QWidget* widget) const { return widget->isVisibleTo(screen); }
};

// Calls back whenever the widget gets a paint event, before it paints.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* widget, std::function<void()> onPaint) : m_onPaint(std::move(onPaint)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) m_onPaint();
    return false;
  }

 private:
  std::function<void()> m_onPaint;
};

void putInState(vantrel::UserProvider& user, ViewState state, const QString& error) {
  if (state == ViewState::Error) {
    user.setError(error);
  } else {
    user.setState(state);
  }
}

}  // namespace

class TestStartupScreen : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  void showsTheLogoAndTitle() {
    StartupPage page;
    auto* logo = page.screen->findChild<SvgPicture*>(QStringLiteral("startupLogo"));
    QVERIFY(logo);
    QVERIFY(logo->isValid());  // the resource is compiled in and parses
    QCOMPARE(logo->size(), QSize(40, 40));
    QCOMPARE(page.label("startupTitle")->text(), QStringLiteral("Vantrel"));
  }

  void versionLineAppearsWhenTheVersionLoads() {
    StartupPage page;
    QVERIFY(page.label("startupVersion")->text().isEmpty());

    page.fixture.auth.loadAppVersion();
    QVERIFY(page.fixture.auth.appVersionText().has_value());
    QCOMPARE(page.label("startupVersion")->text(), *page.fixture.auth.appVersionText());
  }

  // The first frame has no text, so that it is drawn before the desktop's fonts are read (the largest part of a
  // start). The title and the version line arrive right after it, in the places kept for them: the logo stays
  // where that frame drew it.
  void theFirstFrameHasNoTextAndTheTextsArriveInPlace() {
    StartupPage page;
    QLabel* title = page.label("startupTitle");
    QLabel* version = page.label("startupVersion");
    auto* logo = page.screen->findChild<SvgPicture*>(QStringLiteral("startupLogo"));
    struct Seen {
      bool title = false;
      bool version = false;
      QPoint logo;
    };
    std::optional<Seen> atFirstPaint;
    std::optional<Seen> onceDrawn;
    const auto look = [&] { return Seen{page.shows(title), page.shows(version), logo->mapTo(page.screen, QPoint())}; };
    PaintWatch watch(page.screen, [&] {
      if (!atFirstPaint) atFirstPaint = look();
    });
    // The screen moves on to sign-in once drawn (no one is signed in); its own signal comes before it goes.
    connect(page.screen, &Screen::firstFramePainted, this, [&] { onceDrawn = look(); });

    QVERIFY(showUntilFirstFrame(page.navigator));

    QVERIFY(atFirstPaint && onceDrawn);
    QVERIFY(!atFirstPaint->title);
    QVERIFY(!atFirstPaint->version);
    QVERIFY(onceDrawn->title);
    QVERIFY(onceDrawn->version);
    QCOMPARE(onceDrawn->logo, atFirstPaint->logo);
  }

  void statusFollowsTheProfileState_data() {
    QTest::addColumn<ViewState>("before");
    QTest::addColumn<ViewState>("state");
    QTest::addColumn<QString>("text");  // empty: the spinner shows instead
    QTest::addColumn<QColor>("color");

    const QString error = QStringLiteral("Could not load your profile");
    QTest::newRow("idle") << ViewState::Idle << ViewState::Idle << QString() << QColor();
    QTest::newRow("busy") << ViewState::Idle << ViewState::Busy << QString() << QColor();
    QTest::newRow("data fetched") << ViewState::Busy << ViewState::DataFetched << QString() << QColor();
    QTest::newRow("no profile") << ViewState::Busy << ViewState::NoDataAvailable << "No profile found"
                                << Theme::kSecondaryText;
    QTest::newRow("error") << ViewState::Busy << ViewState::Error << error << Theme::kRed;
    QTest::newRow("busy again after an error") << ViewState::Error << ViewState::Busy << QString() << QColor();
    QTest::newRow("no profile after an error")
        << ViewState::Error << ViewState::NoDataAvailable << "No profile found" << Theme::kSecondaryText;
  }

  void statusFollowsTheProfileState() {
    QFETCH(ViewState, before);
    QFETCH(ViewState, state);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const QString error = QStringLiteral("Could not load your profile");

    StartupPage page;
    putInState(page.fixture.user, before, error);
    putInState(page.fixture.user, state, error);

    QLabel* status = page.label("startupStatusText");
    QCOMPARE(page.shows(page.spinner()), text.isEmpty());
    QCOMPARE(page.shows(status), !text.isEmpty());
    if (text.isEmpty()) return;
    QCOMPARE(status->text(), text);
    QCOMPARE(status->palette().color(QPalette::WindowText), color);
  }

  // The window's content: the startup screen on the dark page, in en_US, and a signal once its first frame is out.
  // With no one signed in, the screen moves on to the welcome screen once that frame is out.
  void rootViewStartsOnTheStartupScreen() {
    ScreenFixture fixture;
    const QLocale systemLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RootView root(fixture.context);
    QVERIFY(root.navigator().isOnTop<StartupScreen>());
    QSignalSpy painted(&root, &RootView::firstFramePainted);
    root.show();
    QVERIFY(painted.wait());
    QCoreApplication::processEvents();
    QCOMPARE(painted.count(), 1);
    QLocale::setDefault(systemLocale);

    QVERIFY(root.navigator().isOnTop<WelcomeScreen>());
    QCOMPARE(root.navigator().depth(), 1);
    QCOMPARE(root.size(), QSize(360, 600));
    QCOMPARE(root.windowTitle(), QStringLiteral("Vantrel Desktop"));
    QCOMPARE(root.navigator().top()->locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    const QImage frame = root.grab().toImage();
    for (const QPoint corner : {QPoint(0, 0), QPoint(359, 0), QPoint(0, 599), QPoint(359, 599)}) {
      QVERIFY(sameColor(frame.pixelColor(corner), Theme::kBackground, 0));
    }
  }
};

QTEST_MAIN(TestStartupScreen)
#include "test_startup_screen.moc"
