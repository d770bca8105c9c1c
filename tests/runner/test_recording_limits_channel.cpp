// What the native side tells the app it cannot record, on Wayland desktops whose compositor is not there to be
// asked (a display nobody listens at): each desktop named as the user knows it, and the answer's shape the app reads.
#include "active_app_channel.h"
#include "channels/method_channel.h"
#include "channels/native_channels.h"
#include "desktop_session.h"
#include "recording_limits_channel.h"

#include <QProcessEnvironment>
#include <QTest>

using namespace vantrel;
using namespace vantrel::channels;

class TestRecordingLimitsChannel : public QObject {
  Q_OBJECT

 private slots:
  void theActiveApplicationsLimitNamesTheDesktop_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("notice");
    QTest::newRow("GNOME, which tells no app")
        << "GNOME"
        << "Apps in use aren't named: GNOME doesn't tell other apps which window is in front.";
    QTest::newRow("KDE Plasma, whose own protocol is not read")
        << "KDE"
        << "Apps in use aren't named: Vantrel doesn't read yet which window is in front on KDE Plasma.";
    QTest::newRow("sway, not answering")
        << "sway"
        << "Apps in use aren't named: sway doesn't tell other apps which window is in front.";
  }
  void theActiveApplicationsLimitNamesTheDesktop() {
    QFETCH(QString, desktop);
    QFETCH(QString, notice);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("nobody-listens-here"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    Messenger messenger;
    const ActiveAppChannel activeApp(messenger, DesktopSession::fromEnvironment(environment));
    const RecordingLimitsChannel limits(messenger, [&activeApp] { return QList<RecordingLimit>{*activeApp.limit()}; });

    MethodChannel app(messenger, NativeChannels::recording);
    std::optional<MethodResponse> answer;
    app.invokeMethod("getLimits", {}, [&](MethodResponse response) { answer = std::move(response); });
    QVERIFY(answer && answer->isSuccess());
    const ChannelValue::List* told = answer->value().asList();
    QVERIFY(told && told->size() == 1);
    QCOMPARE(*told->front().find("what")->asString(), std::string("activeApp"));
    QCOMPARE(told->front().find("off")->toBool(), std::optional(true));
    QCOMPARE(QString::fromStdString(*told->front().find("notice")->asString()), notice);
  }
};

QTEST_GUILESS_MAIN(TestRecordingLimitsChannel)
#include "test_recording_limits_channel.moc"
