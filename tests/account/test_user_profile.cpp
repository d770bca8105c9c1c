#include "account/user_profile.h"
#include "json_text.h"

#include <QTest>

#include <limits>

using vantrel::Json;
using vantrel::JsonReadError;
using vantrel::NotificationSettings;
using vantrel::UserProfile;

using vantrel::test::dumped;
using vantrel::test::parsed;

namespace {

// Every member set, in the service's order, with values that differ from each other so a swapped member shows.
const QByteArray kFullProfile =
    R"({"id":"u-17","firstName":"Dana","lastName":"Whitfield","displayName":"Dee","email":"dana@northwind.example",)"
    R"("phoneNumber":"+44 20 7946 0000","avatarUrl":"https://cdn.example/a.png","jobTitle":"Product Designer",)"
    R"("timezone":"Europe/London","location":"London","role":"employee","is2FAEnabled":true,"isEmailVerified":false,)"
    R"("onboardingCompleted":true,"mustResetPassword":false,"organizationId":"org-3","screenshotIntervalMinutes":10,)"
    R"("screenshotsPerTenMinutes":3,"notificationSettings":{"emailNotifications":true,"pushNotifications":false,)"
    R"("notifyTimesheetApproved":null,"notifyTimesheetRejected":true,"notifyLeaveDecision":false,)"
    R"("notifyAssignedToProject":true}})";

const QByteArray kEmptyProfile =
    R"({"id":null,"firstName":null,"lastName":null,"displayName":null,"email":null,"phoneNumber":null,)"
    R"("avatarUrl":null,"jobTitle":null,"timezone":null,"location":null,"role":null,"is2FAEnabled":null,)"
    R"("isEmailVerified":null,"onboardingCompleted":null,"mustResetPassword":null,"organizationId":null,)"
    R"("screenshotIntervalMinutes":null,"screenshotsPerTenMinutes":null,"notificationSettings":null})";

}  // namespace

class TestUserProfile : public QObject {
  Q_OBJECT

 private slots:
  void readsEveryMemberAndWritesThemBackInOrder() {
    const UserProfile profile = UserProfile::fromJson(parsed(kFullProfile));

    QCOMPARE(profile.firstName, QStringLiteral("Dana"));
    QCOMPARE(profile.role, QStringLiteral("employee"));
    QCOMPARE(profile.isEmailVerified, false);
    QCOMPARE(profile.screenshotIntervalMinutes, 10);
    QCOMPARE(profile.screenshotsPerTenMinutes, 3);
    QVERIFY(profile.notificationSettings);
    QCOMPARE(profile.notificationSettings->pushNotifications, false);
    QCOMPARE(profile.notificationSettings->notifyTimesheetApproved, std::nullopt);
    QCOMPARE(dumped(profile.toJson()), kFullProfile);
    QCOMPARE(UserProfile::fromJson(profile.toJson()), profile);
  }

  void absentAndNullMembersStayNone_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("absent") << QByteArray("{}");
    QTest::newRow("null") << kEmptyProfile;
  }

  void absentAndNullMembersStayNone() {
    QFETCH(QByteArray, document);
    const UserProfile profile = UserProfile::fromJson(parsed(document));
    QCOMPARE(profile, UserProfile());
    QCOMPARE(dumped(profile.toJson()), kEmptyProfile);
  }

  void notificationSettings_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("absent") << QByteArray("{}") << false << QByteArray("null");
    QTest::newRow("null") << QByteArray(R"({"notificationSettings":null})") << false << QByteArray("null");
    QTest::newRow("empty object") << QByteArray(R"({"notificationSettings":{}})") << true
                                  << QByteArray(R"({"emailNotifications":null,"pushNotifications":null,)"
                                                R"("notifyTimesheetApproved":null,"notifyTimesheetRejected":null,)"
                                                R"("notifyLeaveDecision":null,"notifyAssignedToProject":null})");
    QTest::newRow("members out of order")
        << QByteArray(R"({"notificationSettings":{"notifyAssignedToProject":false,)"
                      R"("emailNotifications":true}})")
        << true
        << QByteArray(R"({"emailNotifications":true,"pushNotifications":null,)"
                      R"("notifyTimesheetApproved":null,"notifyTimesheetRejected":null,)"
                      R"("notifyLeaveDecision":null,"notifyAssignedToProject":false})");
  }

  void notificationSettings() {
    QFETCH(QByteArray, document);
    QFETCH(bool, present);
    QFETCH(QByteArray, written);
    const UserProfile profile = UserProfile::fromJson(parsed(document));
    QCOMPARE(profile.notificationSettings.has_value(), present);
    QCOMPARE(dumped(profile.toJson()["notificationSettings"]), written);
  }

  // The loosely typed members are not checked: whatever arrived survives a round trip unchanged, type included.
  void looselyTypedMembersKeepWhatArrived_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("display name a number") << "displayName" << QByteArray("42");
    QTest::newRow("display name a fraction") << "displayName" << QByteArray("42.5");
    QTest::newRow("phone number a number") << "phoneNumber" << QByteArray("442079460000");
    QTest::newRow("avatar an object") << "avatarUrl" << QByteArray(R"({"small":"a.png"})");
    QTest::newRow("job title a list") << "jobTitle" << QByteArray(R"(["Designer",1])");
    QTest::newRow("time zone a boolean") << "timezone" << QByteArray("true");
    QTest::newRow("location empty text") << "location" << QByteArray(R"("")");
    QTest::newRow("organisation a number") << "organizationId" << QByteArray("3");
  }

  void looselyTypedMembersKeepWhatArrived() {
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    Json document = Json::object();
    document[key.toStdString()] = parsed(value);

    const Json written = UserProfile::fromJson(document).toJson();

    QCOMPARE(dumped(written[key.toStdString()]), value);
  }

  void wholeNumbersAreTakenAsTheyAre_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    QTest::newRow("negative") << QByteArray("-5") << qint64(-5);
    QTest::newRow("largest") << QByteArray("9223372036854775807") << std::numeric_limits<qint64>::max();
  }

  void wholeNumbersAreTakenAsTheyAre() {
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    const UserProfile profile = UserProfile::fromJson(parsed(R"({"screenshotIntervalMinutes":)" + value + "}"));
    QCOMPARE(profile.screenshotIntervalMinutes, expected);
  }

  // One member of the wrong JSON type makes the whole profile unreadable.
  void wrongTypesRefuseTheProfile_data() {
    QTest::addColumn<QByteArray>("member");
    QTest::newRow("interval as text") << QByteArray(R"("screenshotIntervalMinutes":"10")");
    QTest::newRow("per ten minutes a fraction") << QByteArray(R"("screenshotsPerTenMinutes":1.5)");
    QTest::newRow("integer past 64 bits") << QByteArray(R"("screenshotsPerTenMinutes":18446744073709551615)");
    QTest::newRow("interval a boolean") << QByteArray(R"("screenshotIntervalMinutes":true)");
    QTest::newRow("id a number") << QByteArray(R"("id":17)");
    QTest::newRow("first name a number") << QByteArray(R"("firstName":5)");
    QTest::newRow("last name a list") << QByteArray(R"("lastName":["W"])");
    QTest::newRow("email a boolean") << QByteArray(R"("email":false)");
    QTest::newRow("role an object") << QByteArray(R"("role":{})");
    QTest::newRow("flag as text") << QByteArray(R"("is2FAEnabled":"true")");
    QTest::newRow("flag as a number") << QByteArray(R"("onboardingCompleted":1)");
    QTest::newRow("settings as text") << QByteArray(R"("notificationSettings":"on")");
    QTest::newRow("settings a list") << QByteArray(R"("notificationSettings":[])");
    QTest::newRow("setting a number") << QByteArray(R"("notificationSettings":{"pushNotifications":1})");
  }

  void wrongTypesRefuseTheProfile() {
    QFETCH(QByteArray, member);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, UserProfile::fromJson(parsed("{" + member + "}")));
  }

  void derivedTexts_data() {
    QTest::addColumn<QByteArray>("document");  // empty: no profile at all
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<QString>("subtitle");
    const auto row = [](const char* name, const char* document, const char* displayName, const char* initials,
                        const char* subtitle) {
      QTest::newRow(name) << QByteArray(document) << QString::fromUtf8(displayName) << QString::fromUtf8(initials)
                          << QString::fromUtf8(subtitle);
    };

    row("no profile", "", "Your account", "?", "");
    row("empty profile", "{}", "Your account", "?", "");
    row("both names", R"({"firstName":"dana","lastName":"whitfield","displayName":"Dee"})", "dana whitfield", "DW", "");
    row("one letter in blanks, no last name", R"({"firstName":"  x  "})", "x", "X", "");
    row("last name only", R"({"lastName":" Whitfield"})", "Whitfield", "W", "");
    row("inner blanks kept", R"({"firstName":"Anne ","lastName":" Cole"})", "Anne   Cole", "AC", "");
    row("blank display name", R"({"displayName":"  "})", "Your account", "?", "");
    row("display name as it arrived", R"({"displayName":" Dee "})", " Dee ", "?", "");
    row("blank names fall back", R"({"firstName":" ","lastName":"\t","displayName":"Dee"})", "Dee", "?", "");
    row("display name a number", R"({"displayName":42})", "Your account", "?", "");
    row("accented names", R"({"firstName":"élodie","lastName":"ørsted"})", "élodie ørsted", "ÉØ", "");
    row("name outside the basic plane", R"({"firstName":"𝒜da","lastName":"Wu"})", "𝒜da Wu", "𝒜W", "");
    row("job title wins", R"({"jobTitle":"Designer","role":"employee"})", "Your account", "?", "Designer");
    row("null job title gives role", R"({"jobTitle":null,"role":"manager"})", "Your account", "?", "manager");
    row("empty job title wins over role", R"({"jobTitle":"","role":"manager"})", "Your account", "?", "");
    row("job title not text gives role", R"({"jobTitle":7,"role":"manager"})", "Your account", "?", "manager");
  }

  void derivedTexts() {
    QFETCH(QByteArray, document);
    QFETCH(QString, displayName);
    QFETCH(QString, initials);
    QFETCH(QString, subtitle);
    std::optional<UserProfile> profile;
    if (!document.isEmpty()) profile = UserProfile::fromJson(parsed(document));

    QCOMPARE(vantrel::profileDisplayName(profile), displayName);
    QCOMPARE(vantrel::profileInitials(profile), initials);
    QCOMPARE(vantrel::profileSubtitle(profile), subtitle);
  }
};

QTEST_GUILESS_MAIN(TestUserProfile)
#include "test_user_profile.moc"
