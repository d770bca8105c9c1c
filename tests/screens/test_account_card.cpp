#include "account/user_profile.h"
#include "screen_fixture.h"
#include "screens/account_card.h"
#include "screens/initials_avatar.h"
#include "screens/widgets/elided_label.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A profile as the service would send it; "none" for no profile at all.
std::optional<UserProfile> profileFrom(const QString& json) {
  if (json == QStringLiteral("none")) return std::nullopt;
  return UserProfile::fromJson(Json::parse(json.toStdString()));
}

const QString kFullProfile = QStringLiteral(
    R"({"firstName":"Dana","lastName":"Whitfield","email":"dana@example.com","jobTitle":"Designer","role":"admin"})");

}  // namespace

class TestAccountCard : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  // What each part of the card shows; an empty expectation means the part is hidden.
  void showsWhatTheProfileGives_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("email");

    QTest::newRow("first and last name")
        << R"({"firstName":"alpha","lastName":"beta","email":"dana.whitfield@northwind.example","jobTitle":"Designer"})"
        << "AB"
        << "alpha beta"
        << "Designer"
        << "dana.whitfield@northwind.example";
    QTest::newRow("blank names and display name") << R"({"firstName":"","lastName":"","displayName":"  "})"
                                                  << "?"
                                                  << "Your account"
                                                  << ""
                                                  << "";
    QTest::newRow("display name only") << R"({"displayName":"D. Whitfield"})"
                                       << "?"
                                       << "D. Whitfield"
                                       << ""
                                       << "";
    QTest::newRow("padded one-letter first name") << R"({"firstName":" x "})"
                                                  << "X"
                                                  << "x"
                                                  << ""
                                                  << "";
    QTest::newRow("no job title, a role") << R"({"firstName":"alpha","role":"member"})"
                                          << "A"
                                          << "alpha"
                                          << "member"
                                          << "";
    QTest::newRow("empty job title hides the role") << R"({"firstName":"alpha","jobTitle":"","role":"member"})"
                                                    << "A"
                                                    << "alpha"
                                                    << ""
                                                    << "";
    QTest::newRow("blank e-mail") << R"({"lastName":"beta","email":"   "})"
                                  << "B"
                                  << "beta"
                                  << ""
                                  << "";
    QTest::newRow("no profile") << "none"
                                << "?"
                                << "Your account"
                                << ""
                                << "";
  }

  void showsWhatTheProfileGives() {
    QFETCH(QString, profile);
    QFETCH(QString, initials);
    QFETCH(QString, name);
    QFETCH(QString, subtitle);
    QFETCH(QString, email);
    AccountCard card;
    card.resize(320, 260);
    card.show();
    // A card that showed someone first must leave nothing of them behind.
    card.setProfile(profileFrom(kFullProfile));
    card.setProfile(profileFrom(profile));

    QVERIFY(QTest::qWaitForWindowExposed(&card));

    // Texts that fit are drawn whole, not cut a pixel short.
    QCOMPARE(card.avatar()->text(), initials);
    QCOMPARE(card.name()->shownText(), name);
    QCOMPARE(card.subtitle()->isVisible(), !subtitle.isEmpty());
    if (!subtitle.isEmpty()) QCOMPARE(card.subtitle()->shownText(), subtitle);
    QCOMPARE(card.emailRow()->isVisible(), !email.isEmpty());
    if (!email.isEmpty()) QCOMPARE(card.email()->shownText(), email);
  }

  // Names and addresses come from the service: a long one is cut inside the card and never widens it (nor the
  // window it sits in).
  void longTextsAreCutNotWidened() {
    AccountCard card;
    const QString longName = QString(QStringLiteral("Bartholomew ")).repeated(6).trimmed();
    const QString longEmail =
        QStringLiteral("bartholomew.featherstonehaugh.cholmondeley@research-division.example.com");
    card.setProfile(UserProfile::fromJson(Json{{"firstName", longName.toStdString()},
                                               {"jobTitle", longName.toStdString()},
                                               {"email", longEmail.toStdString()}}));
    QVERIFY(card.minimumSizeHint().width() <= 240);
    card.resize(320, 260);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));

    for (ElidedLabel* label : {card.name(), card.subtitle(), card.email()}) {
      const QRect area(label->mapTo(&card, QPoint(0, 0)), label->size());
      QVERIFY2(card.rect().contains(area), qPrintable(label->objectName()));
      QVERIFY2(label->shownText().contains(u'\u2026'), qPrintable(label->shownText()));
    }
    // An address loses its middle: both ends tell which account it is.
    QVERIFY(card.email()->shownText().startsWith(QStringLiteral("bart")));
    QVERIFY(card.email()->shownText().endsWith(QStringLiteral(".com")));
  }
};

QTEST_MAIN(TestAccountCard)
#include "test_account_card.moc"
