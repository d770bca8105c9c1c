// The Debian package as a user gets it: made by CPack from this build tree, unpacked by dpkg into an empty root,
// checked against what Debian and the desktops expect of it, and its program started from there under Xvfb.
#include "dev_service.h"
#include "shell/service_origin.h"
#include "x_session.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

namespace {

constexpr int kToolDeadlineMs = 30000;
// CPack strips and compresses a program built with debugging information; on a busy 2-core machine that is
// seconds, well under this.
constexpr int kCpackDeadlineMs = 120000;
// lintian unpacks the package and runs all its checks over it: tens of seconds on a busy machine.
constexpr int kLintianDeadlineMs = 240000;

const QString kAppId = QStringLiteral("com.vantrel.Desktop");
const QString kWindowTitle = QStringLiteral("Vantrel Desktop");

struct ToolRun {
  bool ok = false;
  QByteArray output;  // standard output and error output together
};

ToolRun runTool(const QString& program, const QStringList& arguments, int deadlineMs = kToolDeadlineMs,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(deadlineMs)) {
    process.kill();
    process.waitForFinished(5000);
    return {false, program.toUtf8() + " did not finish: " + process.readAll()};
  }
  const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return {ok, process.readAll()};
}

// The value of `key` in the desktop entry's text, empty when the key is absent.
QString entryValue(const QString& entry, const QString& key) {
  for (const QString& line : entry.split(u'\n')) {
    if (line.startsWith(key + u'=')) return line.mid(key.size() + 1).trimmed();
  }
  return {};
}

QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class TestDebPackage : public QObject {
  Q_OBJECT

  QTemporaryDir m_work;
  QString m_deb;
  QString m_root;  // where dpkg unpacked the package

  QString installed(const QString& path) const { return m_root + u'/' + path; }
  QString desktopEntry() const { return readText(installed("usr/share/applications/" + kAppId + ".desktop")); }

 private slots:
  void initTestCase() {
    QVERIFY(m_work.isValid());
    const QString out = m_work.filePath("cpack");
    QElapsedTimer clock;
    clock.start();
    const ToolRun cpack =
        runTool(QStringLiteral(CPACK_PATH), {QStringLiteral("--config"), QStringLiteral(CPACK_CONFIG_PATH), "-B", out},
                kCpackDeadlineMs);
    QVERIFY2(cpack.ok, cpack.output.constData());
    qInfo("cpack made the package in %lld ms", static_cast<long long>(clock.elapsed()));

    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(out).filePath(debs.first());
    m_root = m_work.filePath("root");
    const ToolRun unpack = runTool(QStringLiteral("dpkg"), {QStringLiteral("-x"), m_deb, m_root});
    QVERIFY2(unpack.ok, unpack.output.constData());
  }

  void controlFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    const ToolRun architecture = runTool(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QTest::newRow("name") << "Package"
                          << "vantrel-desktop";
    QTest::newRow("version") << "Version" << QStringLiteral(PROJECT_VERSION_TEXT);
    QTest::newRow("architecture") << "Architecture" << QString::fromLatin1(architecture.output.trimmed());
  }
  void controlFields() {
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const ToolRun control = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, field});
    QVERIFY2(control.ok, control.output.constData());
    QCOMPARE(QString::fromUtf8(control.output.trimmed()), expected);
  }

  // Linked libraries come from dpkg-shlibdeps; plugins, and fonts read by path, only from the package's own list.
  void dependsOn_data() {
    QTest::addColumn<QString>("package");
    for (const char* name :
         {"libc6", "libqt6core6", "libqt6widgets6", "libqt6network6", "libqt6gui6", "libqt6svg6", "libqt6keychain1",
          "libsecret-1-0", "fonts-inter", "fonts-jetbrains-mono", "fonts-material-design-icons-iconfont"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }
  void dependsOn() {
    QFETCH(QString, package);
    const ToolRun depends = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, "Depends"});
    QVERIFY2(depends.ok, depends.output.constData());
    QStringList names;
    static const QRegularExpression separator(QStringLiteral("[,|]"));
    for (const QString& alternative : QString::fromUtf8(depends.output).split(separator)) {
      names << alternative.trimmed().section(u' ', 0, 0).section(u'(', 0, 0);
    }
    QVERIFY2(names.contains(package), depends.output.constData());
  }

  // The program, its manual page and Debian's documents, what the desktop needs to show it, and nothing else of the
  // tree (no service, tests or benches).
  void holdsExactlyTheDesktopProgram() {
    QStringList expected{"usr/bin/vantrel_desktop",
                         "usr/share/man/man1/vantrel_desktop.1.gz",
                         "usr/share/doc/vantrel-desktop/copyright",
                         "usr/share/doc/vantrel-desktop/changelog.gz",
                         "usr/share/applications/" + kAppId + ".desktop",
                         "usr/share/metainfo/" + kAppId + ".metainfo.xml",
                         "usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg"};
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      expected << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
    }
    QStringList found;
    QDirIterator files(m_root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) found << QDir(m_root).relativeFilePath(files.next());
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);

    const QFileInfo program(installed("usr/bin/vantrel_desktop"));
    QVERIFY(program.permissions().testFlag(QFileDevice::ExeOther));
    QVERIFY(program.permissions().testFlag(QFileDevice::ReadOther));
  }

  // Rendered from the logo at build time: each at its size, a rounded tile on a transparent background.
  void iconAtSize_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 24, 32, 48, 64, 128, 256}) QTest::addRow("%dx%d", size, size) << size;
  }
  void iconAtSize() {
    QFETCH(int, size);
    const QImage icon(installed(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)));
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    QVERIFY(qAlpha(icon.pixel(0, 0)) < 128);
  }

  void entryNamesInstalledFiles() {
    const QString entry = desktopEntry();
    QVERIFY(!entry.isEmpty());
    QVERIFY(QFileInfo(installed("usr/bin/" + entryValue(entry, "Exec").section(u' ', 0, 0))).isExecutable());
    QCOMPARE(entryValue(entry, "Icon"), kAppId);
    QCOMPARE(entryValue(entry, "Type"), QStringLiteral("Application"));
    QCOMPARE(entryValue(entry, "Terminal"), QStringLiteral("false"));
  }

  void validates_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry") << "desktop-file-validate"
                                   << QStringList{installed("usr/share/applications/" + kAppId + ".desktop")};
    // The metainfo in the tree it came in, so that its launchable is checked against the desktop entry beside it.
    // Pedantic hints are shown but allowed (the id has capitals, as the desktop entry's name does); anything else
    // fails.
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList{"validate-tree", "--no-net", "--pedantic", "--strict", m_root};
  }
  void validates() {
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    const ToolRun validation = runTool(tool, arguments);
    QVERIFY2(validation.ok, validation.output.constData());
    // desktop-file-validate exits with 0 on hints and deprecations; it prints nothing for a clean entry.
    if (tool == "desktop-file-validate") QVERIFY2(validation.output.trimmed().isEmpty(), validation.output.constData());
  }

  // Debian's own judge of a package: any error or warning fails, with lintian's words. Informational and pedantic
  // notes are not asked for.
  void lintianFindsNothingToFix() {
    QElapsedTimer clock;
    clock.start();
    const ToolRun lintian = runTool(QStringLiteral("lintian"),
                                    {QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                     QStringLiteral("--tag-display-limit"), QStringLiteral("0"), m_deb},
                                    kLintianDeadlineMs);
    QVERIFY2(lintian.ok, lintian.output.constData());
    qInfo("lintian passed the package in %lld ms", static_cast<long long>(clock.elapsed()));
  }

  // The manual page documents the switch and the variable the program reads.
  void manualPageNamesTheOptions_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("switch") << QString::fromLatin1(ServiceOrigin::kFlag);
    QTest::newRow("variable") << QString::fromLatin1(ServiceOrigin::kVariable);
  }
  void manualPageNamesTheOptions() {
    QFETCH(QString, name);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("200"));
    const ToolRun page =
        runTool(QStringLiteral("man"), {QStringLiteral("-l"), installed("usr/share/man/man1/vantrel_desktop.1.gz")},
                kToolDeadlineMs, environment);
    QVERIFY2(page.ok, page.output.constData());
    QVERIFY2(QString::fromUtf8(page.output).contains(name), page.output.constData());
  }

  // The unpacked program shows its window, whose X11 class is the one the desktop entry names, so that a desktop
  // groups the window under the entry's icon and name.
  void programStartsFromThePackage() {
    test::XSession x;
    QVERIFY2(x.isRunning(), qPrintable(x.errorString()));
    test::DevService service;
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QProcessEnvironment environment = x.programEnvironment(home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    // To a file: no event loop runs here to drain a pipe.
    program.setProcessChannelMode(QProcess::MergedChannels);
    const QString output = m_work.filePath("program-output.txt");
    program.setStandardOutputFile(output);
    program.start(installed("usr/bin/vantrel_desktop"), {QStringLiteral("--service-origin"), service.origin()});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    const QString window = x.waitForWindow(kWindowTitle);
    const auto stop = [&program, &output] {
      program.terminate();
      if (!program.waitForFinished(5000)) program.kill();
      program.waitForFinished(5000);
      return readText(output);
    };
    if (window.isEmpty()) {
      const QString message = "no window titled \"" + kWindowTitle + "\"; the program printed:\n" + stop();
      QFAIL(qPrintable(message));
    }

    const ToolRun wmClass = runTool(QStringLiteral("xprop"), {"-id", window, "WM_CLASS"}, kToolDeadlineMs, environment);
    stop();
    QVERIFY2(wmClass.ok, wmClass.output.constData());
    // WM_CLASS(STRING) = "<instance>", "<class>"
    static const QRegularExpression pair(QStringLiteral(R"re(= "([^"]*)", "([^"]*)")re"));
    const QRegularExpressionMatch match = pair.match(QString::fromUtf8(wmClass.output));
    QVERIFY2(match.hasMatch(), wmClass.output.constData());
    QCOMPARE(match.captured(2), entryValue(desktopEntry(), "StartupWMClass"));
    QVERIFY(program.state() == QProcess::NotRunning);
  }
};

QTEST_GUILESS_MAIN(TestDebPackage)
#include "test_deb_package.moc"
