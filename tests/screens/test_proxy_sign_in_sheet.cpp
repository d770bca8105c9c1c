#include "api/proxy_sign_in.h"
#include "await_task.h"
#include "screen_fixture.h"
#include "screens/root_view.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kProxy = QStringLiteral("proxy.corp.example:3128");

// The whole window over the app's graph, with a request waiting for the proxy's login.
struct Window {
  Window() {
    root.navigator().setAnimated(false);
    root.show();
  }
  ~Window() {
    // Nothing may be left waiting on the proxy once the window goes.
    proxy().decline();
  }

  ProxySignIn& proxy() { return app.context.proxySignIn; }
  QWidget* sheet() const { return root.findChild<QWidget*>(QStringLiteral("proxySignInSheet")); }
  template <class T = QWidget>
  T* find(const char* name) const {
    return root.findChild<T*>(QLatin1String(name));
  }
  // A request the proxy refused now waits; true when it is to go again.
  QCoro::Task<bool> refusedRequest() { return proxy().waitForLogin(kProxy, proxy().loginsGiven()); }

  ScreenFixture app;
  RootView root{app.context};
};

}  // namespace

class TestProxySignInSheet : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  // The question comes over the screen shown, with the window brought up and the keys in the user name; Enter signs
  // in with what was typed, and the screen below is as it was.
  void theKeyboardAloneSignsIn() {
    Window window;
    QVERIFY(showUntilFirstFrame(window.root.navigator()));
    const QString screenBelow = topName(window.root.navigator());
    window.app.windowControl.calls.clear();
    auto request = window.refusedRequest();
    QTRY_VERIFY(window.sheet()->isVisible());

    QVERIFY(window.app.windowControl.calls.contains(QStringLiteral("show")));
    QVERIFY(!window.root.navigator().isEnabled());
    auto* user = window.find<QLineEdit>("proxyUser");
    auto* password = window.find<QLineEdit>("proxyPassword");
    QTRY_COMPARE(QApplication::focusWidget(), user);
    QVERIFY(window.find<Paragraph>("proxySignInBody")->text().contains(kProxy));
    QVERIFY(!window.find<QLabel>("proxyLoginRefused")->isVisible());
    QVERIFY(!window.find<AppButton>("proxySignInButton")->isEnabled());

    // Enter with no user name does nothing.
    QTest::keyClick(user, Qt::Key_Return);
    QVERIFY(window.proxy().question().has_value());
    QTest::keyClicks(user, QStringLiteral("j.doe"));
    QTest::keyClick(user, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), password);
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QTest::keyClick(password, Qt::Key_Return);

    QVERIFY(awaitTask(request));
    QVERIFY(!window.proxy().question());
    // The sheet waits, its button busy, until a request comes back with the login.
    QVERIFY(window.sheet()->isVisible());
    QVERIFY(window.find<AppButton>("proxySignInButton")->isLoading());
    QVERIFY(!user->isEnabled() && !password->isEnabled());
    // A request sent before the login says nothing of it.
    window.proxy().requestCameBack(window.proxy().loginsGiven() - 1);
    QVERIFY(window.sheet()->isVisible());
    window.proxy().requestCameBack(window.proxy().loginsGiven());
    QVERIFY(!window.sheet()->isVisible());
    QVERIFY(window.root.navigator().isEnabled());
    QCOMPARE(topName(window.root.navigator()), screenBelow);
    QVERIFY(password->text().isEmpty());
  }

  // Escape declines: the request fails, and the sheet goes.
  void escapeDeclines() {
    Window window;
    QVERIFY(showUntilFirstFrame(window.root.navigator()));
    auto request = window.refusedRequest();
    QTRY_VERIFY(window.sheet()->isVisible());
    QTest::keyClicks(window.find<QLineEdit>("proxyUser"), QStringLiteral("j.doe"));
    QTest::keyClick(window.find<QLineEdit>("proxyUser"), Qt::Key_Escape);
    QVERIFY(!awaitTask(request));
    QVERIFY(!window.sheet()->isVisible());
    QVERIFY(window.root.navigator().isEnabled());
  }

  // A refused login comes back saying so without the sheet closing in between, its user name kept and the keys in
  // the password; a question that stays open keeps what the user typed when the sheet is drawn again.
  void aRefusedLoginComesBackWithItsUserName() {
    Window window;
    QVERIFY(showUntilFirstFrame(window.root.navigator()));
    auto first = window.refusedRequest();
    QTRY_VERIFY(window.sheet()->isVisible());
    QTest::keyClicks(window.find<QLineEdit>("proxyUser"), QStringLiteral("j.doe"));
    QTest::keyClicks(window.find<QLineEdit>("proxyPassword"), QStringLiteral("wrong"));
    tap(window.find("proxySignInButton"));
    QVERIFY(awaitTask(first));

    bool closedMeanwhile = false;
    QObject::connect(&window.proxy(), &StateHolder::changed, window.sheet(),
                     [&] { closedMeanwhile = closedMeanwhile || !window.sheet()->isVisible(); });
    auto again = window.refusedRequest();
    QTRY_VERIFY(window.proxy().question() && window.proxy().question()->rejected);
    QVERIFY(!closedMeanwhile);
    auto* user = window.find<QLineEdit>("proxyUser");
    auto* password = window.find<QLineEdit>("proxyPassword");
    QTRY_VERIFY(window.find<QLabel>("proxyLoginRefused")->isVisible());
    QCOMPARE(user->text(), QStringLiteral("j.doe"));
    QTRY_COMPARE(QApplication::focusWidget(), password);
    QVERIFY(password->text().isEmpty());

    QTest::keyClicks(password, QStringLiteral("half-typ"));
    // Another request joins the open question: nothing typed is lost.
    auto joining = window.refusedRequest();
    emit window.proxy().changed();
    QCOMPARE(password->text(), QStringLiteral("half-typ"));
    tap(window.find("proxySignInButton"));
    QVERIFY(awaitTask(again));
    QVERIFY(awaitTask(joining));
    QCOMPARE(window.proxy().question(), std::nullopt);
    window.proxy().requestCameBack(window.proxy().loginsGiven());
  }

  // The question takes the keys from the screen below and gives them back where they were.
  void theSheetGivesTheFocusBack() {
    Window window;
    Navigator& navigator = window.root.navigator();
    navigator.clearAndShow<WelcomeScreen>(Transition::None);
    window.root.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.root));
    auto* signIn = window.find("signInButton");
    QTRY_COMPARE(QApplication::focusWidget(), signIn);

    auto request = window.refusedRequest();
    QTRY_COMPARE(QApplication::focusWidget(), window.find("proxyUser"));
    // Tab goes round the sheet alone.
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      const QWidget* focused = QApplication::focusWidget();
      QVERIFY2(focused && !navigator.isAncestorOf(focused),
               qPrintable(focused ? focused->objectName() : QStringLiteral("none")));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!awaitTask(request));
    QCOMPARE(QApplication::focusWidget(), signIn);
  }
};

QTEST_MAIN(TestProxySignInSheet)
#include "test_proxy_sign_in_sheet.moc"
