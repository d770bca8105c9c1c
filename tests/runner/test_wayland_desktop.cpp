// The Wayland desktop the Wayland backends' tests run on: sway's two outputs as laid out, a window of the pattern
// client fullscreen on the output it names, XWayland open to an X11 client, and the screen-sharing portal on the
// desktop's bus choosing the output a test names without a dialog, a persisting session giving a restore token.
#include "wayland_desktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QTest>

#include <memory>

using vantrel::test::WaylandDesktop;

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
constexpr int kWaitMs = 10000;

// The node of sway's tree (get_tree) whose app_id is `appId`, looked for at most `depth` levels down.
QJsonObject findWindow(const QJsonObject& node, const QString& appId, int depth = 16) {
  if (node.value(QLatin1String("app_id")).toString() == appId) return node;
  if (depth == 0) return {};
  for (const char* children : {"nodes", "floating_nodes"}) {
    for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
      const QJsonObject found = findWindow(child.toObject(), appId, depth - 1);
      if (!found.isEmpty()) return found;
    }
  }
  return {};
}

QRect rectOf(const QJsonObject& node) {
  const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
  return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
               rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
}

// The answers of the portal's requests, as an application waits for them: each request object's Response signal.
class PortalRequests : public QObject {
  Q_OBJECT

 public:
  explicit PortalRequests(const QDBusConnection& bus) : m_bus(bus) {
    // Requests answer at /org/freedesktop/portal/desktop/request/<our unique name>/<our token>; listening to all
    // of ours before asking leaves no answer to slip by.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_prefix = kPortalPath + u"/request/" + sender + u'/';
    m_bus.connect(kPortal, QString(), QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                  this, SLOT(onResponse(QDBusMessage)));
  }

  // Calls `method` of the ScreenCast portal with `arguments` and its options, and waits for the request's answer:
  // its results, or none (with a test failure's message in `why`) when it failed or did not come within kWaitMs.
  std::optional<QVariantMap> call(const QString& method, QVariantList arguments, QVariantMap options, QString* why) {
    const QString token = QStringLiteral("t%1").arg(++m_count);
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    QDBusMessage message = QDBusMessage::createMethodCall(kPortal, kPortalPath, kScreenCast, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, kWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      *why = method + u": " + reply.errorMessage();
      return std::nullopt;
    }
    const QString path = m_prefix + token;
    if (!QTest::qWaitFor([&] { return m_answers.contains(path); }, kWaitMs)) {
      *why = method + u": no answer";
      return std::nullopt;
    }
    const auto [code, results] = m_answers.take(path);
    if (code != 0) {
      *why = QStringLiteral("%1: answered %2").arg(method).arg(code);
      return std::nullopt;
    }
    return results;
  }

 private slots:
  void onResponse(const QDBusMessage& message) {
    if (message.arguments().size() != 2) return;
    m_answers.insert(message.path(),
                     {message.arguments().at(0).toUInt(), qdbus_cast<QVariantMap>(message.arguments().at(1))});
  }

 private:
  QDBusConnection m_bus;
  QString m_prefix;
  int m_count = 0;
  QHash<QString, std::pair<uint, QVariantMap>> m_answers;
};

// The size of each stream a started screen cast gives: a(ua{sv}), the node id with its properties.
QList<QSize> streamSizes(const QVariant& streams) {
  QList<QSize> sizes;
  const QDBusArgument argument = streams.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    uint node = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> node >> properties;
    argument.endStructure();
    const QDBusArgument size = properties.value(QStringLiteral("size")).value<QDBusArgument>();
    int width = 0;
    int height = 0;
    size.beginStructure();
    size >> width >> height;
    size.endStructure();
    sizes.append(QSize(width, height));
  }
  argument.endArray();
  return sizes;
}

}  // namespace

class TestWaylandDesktop : public QObject {
  Q_OBJECT

  std::unique_ptr<WaylandDesktop> m_desktop;

  // A property of the portal on the desktop's bus; invalid when it does not answer.
  QVariant portalProperty(const QString& interface, const QString& name) {
    QDBusConnection bus = QDBusConnection::connectToBus(m_desktop->busAddress(), QStringLiteral("property"));
    QDBusMessage get = QDBusMessage::createMethodCall(
        kPortal, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({interface, name});
    const QDBusMessage reply = bus.call(get, QDBus::Block, kWaitMs);
    QDBusConnection::disconnectFromBus(QStringLiteral("property"));
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }

 private slots:
  void initTestCase() {
    m_desktop = std::make_unique<WaylandDesktop>();
    QVERIFY2(m_desktop->isRunning(), qPrintable(m_desktop->readableDiagnostics()));
  }

  void cleanupTestCase() { m_desktop.reset(); }

  void outputsAreLaidOutAsConfigured() {
    const QList<WaylandDesktop::Output> expected = {{QStringLiteral("HEADLESS-1"), QRect(0, 0, 1280, 800)},
                                                    {QStringLiteral("HEADLESS-2"), QRect(1280, 0, 1024, 768)}};
    QCOMPARE(m_desktop->outputs(), expected);
  }

  void patternClientFillsTheOutputItNames_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("first") << QStringLiteral("HEADLESS-1") << QRect(0, 0, 1280, 800);
    QTest::newRow("second") << QStringLiteral("HEADLESS-2") << QRect(1280, 0, 1024, 768);
  }

  void patternClientFillsTheOutputItNames() {
    QFETCH(QString, output);
    QFETCH(QRect, geometry);
    const QString appId = u"pattern-" + output;
    QProcess client;
    client.setProcessEnvironment(m_desktop->environment());
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(WAYLAND_PATTERN_CLIENT),
                 {QStringLiteral("--app-id"), appId, QStringLiteral("--output"), output});
    QVERIFY2(client.waitForReadyRead(kWaitMs), qPrintable(m_desktop->readableDiagnostics()));
    QCOMPARE(client.readLine().trimmed(), QByteArray("ready"));

    QByteArray tree;
    QVERIFY(m_desktop->swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}, &tree));
    const QJsonObject window = findWindow(QJsonDocument::fromJson(tree).object(), appId);
    QVERIFY2(!window.isEmpty(), tree.constData());
    QCOMPARE(window.value(QLatin1String("fullscreen_mode")).toInt(), 1);
    QCOMPARE(rectOf(window), geometry);

    client.kill();
    client.waitForFinished(kWaitMs);
  }

  void xWaylandTakesAnX11Client() {
    QProcess client;
    client.setProcessEnvironment(m_desktop->environment());
    client.start(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), m_desktop->xDisplay()});
    QVERIFY(client.waitForFinished(kWaitMs));
    QCOMPARE(client.exitCode(), 0);
    // XWayland's one screen spans sway's layout.
    QVERIFY(client.readAllStandardOutput().contains("dimensions:    2304x800 pixels"));
  }

  void typingReachesSway() {
    // A virtual keyboard's input, with text an option parser would take for its own.
    QVERIFY2(m_desktop->typeText(QStringLiteral("-x yz")), qPrintable(m_desktop->readableDiagnostics()));
  }

  void secondDesktopKeepsToItself() {
    // As tests run in parallel: each desktop's sockets and X display are its own.
    WaylandDesktop second(WaylandDesktop::Options{.portals = false});
    QVERIFY2(second.isRunning(), qPrintable(second.whyNot()));
    QVERIFY(second.runtimeFolder() != m_desktop->runtimeFolder());
    QVERIFY(second.xDisplay() != m_desktop->xDisplay());
    QVERIFY(second.busAddress().isEmpty());
    QCOMPARE(second.outputs().size(), 2);
    QVERIFY(m_desktop->isRunning());
  }

  void screenCastOffersMonitorsAndPersists() {
    // Version 4 persists sessions; 1 in the source types is monitors. (There is no Screenshot portal here: the portal
    // offers it only with a backend for its access dialog, which the wlroots backend is not.)
    QVERIFY2(portalProperty(kScreenCast, QStringLiteral("version")).toUInt() >= 4,
             qPrintable(m_desktop->readableDiagnostics()));
    QVERIFY(portalProperty(kScreenCast, QStringLiteral("AvailableSourceTypes")).toUInt() & 1);
  }

  void screenCastOfTheChosenOutputPersists() {
    QVERIFY(m_desktop->chooseOutput(QStringLiteral("HEADLESS-2")));
    QDBusConnection bus = QDBusConnection::connectToBus(m_desktop->busAddress(), QStringLiteral("cast"));
    PortalRequests requests(bus);
    QString why;
    const auto session = requests.call(QStringLiteral("CreateSession"), {},
                                       {{QStringLiteral("session_handle_token"), QStringLiteral("s1")}}, &why);
    QVERIFY2(session, qPrintable(why + u'\n' + m_desktop->readableDiagnostics()));
    const QDBusObjectPath handle(session->value(QStringLiteral("session_handle")).toString());
    QVERIFY2(requests.call(QStringLiteral("SelectSources"), {QVariant::fromValue(handle)},
                           {{QStringLiteral("types"), 1u}, {QStringLiteral("persist_mode"), 2u}}, &why),
             qPrintable(why + u'\n' + m_desktop->readableDiagnostics()));
    const auto started = requests.call(QStringLiteral("Start"), {QVariant::fromValue(handle), QString()}, {}, &why);
    QVERIFY2(started, qPrintable(why + u'\n' + m_desktop->readableDiagnostics()));
    QVERIFY(!started->value(QStringLiteral("restore_token")).toString().isEmpty());
    QCOMPARE(streamSizes(started->value(QStringLiteral("streams"))), QList<QSize>{QSize(1024, 768)});
    QDBusConnection::disconnectFromBus(QStringLiteral("cast"));
  }
};

QTEST_GUILESS_MAIN(TestWaylandDesktop)
#include "test_wayland_desktop.moc"
