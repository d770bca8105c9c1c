#include "await_task.h"
#include "screen_fixture.h"
#include "screens/day_complete_card.h"
#include "shared_dev_service.h"

#include <QJsonObject>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

class TestDayCompleteCard : public DevServiceSuite {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  // The greeting takes the profile's first name as it arrived, and "User" where there is none to take. The card is
  // up before the profile arrives, as it is when the profile comes after the screen.
  void theGreetingNamesTheUser_data() {
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("greeting");

    QTest::newRow("first name") << true << QJsonObject{{"firstName", "alpha"}}
                                << QStringLiteral("Great work today, alpha!");
    QTest::newRow("no profile loaded") << false << QJsonObject{} << QStringLiteral("Great work today, User!");
    QTest::newRow("profile without a first name")
        << true << QJsonObject{{"firstName", QJsonValue::Null}} << QStringLiteral("Great work today, User!");
    QTest::newRow("empty first name") << true << QJsonObject{{"firstName", ""}}
                                      << QStringLiteral("Great work today, !");
  }

  void theGreetingNamesTheUser() {
    QFETCH(bool, loaded);
    QFETCH(QJsonObject, fields);
    QFETCH(QString, greeting);
    ScreenFixture app({.origin = service().origin(), .store = true});
    app.signIn(service().issueAccessToken());
    QVERIFY(service().setProfileFields(fields));
    DayCompleteCard card(app.context.tracker, app.context.sampler, app.auth, app.user, {});
    QCOMPARE(card.greeting(), QStringLiteral("Great work today, User!"));

    if (loaded) QVERIFY(awaitTask(app.user.fetchUserProfile()));
    QCOMPARE(card.greeting(), greeting);
  }
};

QTEST_MAIN(TestDayCompleteCard)
#include "test_day_complete_card.moc"
