// Which desktop entry names an executable, read from throw-away XDG data folders. The executable is an empty
// file marked executable: entries are matched by path and never run.
#include "desktop_entry_index.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using vantrel::DesktopEntryIndex;

class TestDesktopEntryIndex : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_root;
  QString m_programFolder;  // has a space in it, for quoting
  QByteArray m_program;     // canonical path of the executable

  QString home() const { return m_root->filePath(QStringLiteral("home/applications")); }
  QString system() const { return m_root->filePath(QStringLiteral("system/applications")); }

  static void writeFile(const QString& path, const QByteArray& content) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
  }

  static QByteArray application(const QByteArray& name, const QByteArray& exec) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n";
  }

  QByteArray expand(QByteArray text) const { return text.replace("%DIR%", m_programFolder.toUtf8()); }

 private slots:
  void init() {
    QLocale::setDefault(QLocale::c());
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_programFolder = m_root->filePath(QStringLiteral("my apps"));
    const QString program = m_programFolder + QStringLiteral("/tool");
    writeFile(program, {});
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_program = QFileInfo(program).canonicalFilePath().toUtf8();
    QVERIFY(QFile::link(program, m_root->filePath(QStringLiteral("tool-link"))));
    qputenv("XDG_DATA_HOME", m_root->filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_DIRS", m_root->filePath(QStringLiteral("system")).toUtf8() + ":relative/ignored");
    qputenv("PATH", m_root->filePath(QStringLiteral("empty")).toUtf8() + ':' + m_programFolder.toUtf8());
  }

  void matchesByTheProgramItRuns_data() {
    QTest::addColumn<QByteArray>("entry");  // %DIR% is the executable's folder, which has a space in its name
    QTest::addColumn<QString>("expected");  // null for no match
    QTest::newRow("Exec, quoted absolute path with arguments")
        << application("Tool", "\"%DIR%/tool\" --new-window %U") << "Tool";
    QTest::newRow("Exec, a name found on PATH") << application("Tool", "tool %F") << "Tool";
    QTest::newRow("Exec, through a link") << application("Tool", "\"%DIR%/../tool-link\"") << "Tool";
    QTest::newRow("TryExec, Exec a wrapper")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Tool\nTryExec=tool\nExec=env LANG=C tool\n") << "Tool";
    QTest::newRow("unquoted path with a space is another program") << application("Tool", "%DIR%/tool") << QString();
    QTest::newRow("unterminated quote") << application("Tool", "\"%DIR%/tool") << QString();
    QTest::newRow("relative path") << application("Tool", "my apps/tool") << QString();
    QTest::newRow("spaces around '=' and escapes in the name")
        << QByteArray("[Desktop Entry]\nType = Application\nName = Tool\\sPro\nExec = tool\n") << "Tool Pro";
    QTest::newRow("a link, not an application")
        << QByteArray("[Desktop Entry]\nType=Link\nName=Tool\nExec=tool\n") << QString();
    QTest::newRow("hidden") << application("Tool", "tool") + "Hidden=true\n" << QString();
    QTest::newRow("no [Desktop Entry] group")
        << QByteArray("[Desktop Action new]\nType=Application\nName=Tool\nExec=tool\n") << QString();
    QTest::newRow("another group's Exec") << application("Tool", "/bin/true") + "[Desktop Action new]\nExec=tool\n"
                                          << QString();
    QTest::newRow("an empty name") << application("", "tool") << QString();
  }
  void matchesByTheProgramItRuns() {
    QFETCH(QByteArray, entry);
    QFETCH(QString, expected);
    writeFile(home() + QStringLiteral("/tool.desktop"), expand(entry));
    DesktopEntryIndex index;
    QCOMPARE(index.displayName(m_program).value_or(QString()), expected);
  }

  void theFirstDataFolderWinsForAnEntryId_data() {
    QTest::addColumn<QByteArray>("mine");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the user's entry") << application("Mine", "tool") << "Mine";
    QTest::newRow("the user's entry hides the system one") << application("Mine", "tool") + "Hidden=true\n"
                                                           << QString();
    QTest::newRow("an unreadable user entry does not") << QByteArray(70 * 1024, 'x') << "System";
  }
  void theFirstDataFolderWinsForAnEntryId() {
    QFETCH(QByteArray, mine);
    QFETCH(QString, expected);
    writeFile(home() + QStringLiteral("/vendor/tool.desktop"), mine);
    writeFile(system() + QStringLiteral("/vendor-tool.desktop"), application("System", "tool"));
    DesktopEntryIndex index;
    QCOMPARE(index.displayName(m_program).value_or(QString()), expected);
  }

  // A Wayland application id names its entry by the entry's id, a subfolder's name joined with '-'.
  void matchesAnApplicationIdByTheEntryId_data() {
    QTest::addColumn<QString>("file");  // under the user's applications folder
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("expected");  // null for no match
    const QByteArray files = application("Files", "/bin/true");
    QTest::newRow("the id itself") << "org.example.Files.desktop" << files << "org.example.Files"
                                   << "Files";
    QTest::newRow("another case") << "org.example.Files.desktop" << files << "ORG.example.files"
                                  << "Files";
    QTest::newRow("in a subfolder") << "vendor/files.desktop" << files << "vendor-files"
                                    << "Files";
    QTest::newRow("not the file's name alone") << "vendor/files.desktop" << files << "files" << QString();
    QTest::newRow("hidden") << "files.desktop" << files + "Hidden=true\n"
                            << "files" << QString();
    QTest::newRow("no id") << "files.desktop" << files << "" << QString();
    QTest::newRow("a part of the id") << "org.example.Files.desktop" << files << "org.example" << QString();
  }
  void matchesAnApplicationIdByTheEntryId() {
    QFETCH(QString, file);
    QFETCH(QByteArray, entry);
    QFETCH(QString, appId);
    writeFile(home() + u'/' + file, entry);
    DesktopEntryIndex index;
    QTEST(index.displayNameForAppId(appId).value_or(QString()), "expected");
  }

  void localizedNames_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("language") << "de_DE"
                              << "Werkzeug";
    QTest::newRow("language and country") << "pt_BR"
                                          << "Ferramenta";
    QTest::newRow("another country") << "pt_PT"
                                     << "Tool";
    QTest::newRow("C") << "C"
                       << "Tool";
  }
  void localizedNames() {
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    writeFile(home() + QStringLiteral("/tool.desktop"),
              application("Tool", "tool") + "Name[de]=Werkzeug\nName[pt_BR]=Ferramenta\n");
    QLocale::setDefault(QLocale(locale));
    DesktopEntryIndex index;
    QCOMPARE(index.displayName(m_program).value_or(QString()), expected);
  }

  // What anyone can leave in a data folder. Each would name the program if it were read.
  void brokenFilesAreSkipped() {
    const QByteArray naming = application("Broken", "tool");
    QVERIFY(QFile::link(home() + QStringLiteral("/loop.desktop"), home() + QStringLiteral("/loop.desktop")) ||
            (QDir().mkpath(home()) &&
             QFile::link(home() + QStringLiteral("/loop.desktop"), home() + QStringLiteral("/loop.desktop"))));
    writeFile(home() + QStringLiteral("/huge.desktop"), naming + QByteArray(65 * 1024, '#'));
    QByteArray garbage(8192, '\0');
    for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) % 256);
    writeFile(home() + QStringLiteral("/garbage.desktop"), garbage + naming.left(30) + garbage + "\nExec=tool");
    QVERIFY(mkfifo(QFile::encodeName(home() + QStringLiteral("/fifo.desktop")).constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(home() + QStringLiteral("/folder.desktop")));
    QVERIFY(QFile::link(home(), home() + QStringLiteral("/back-up")));
    writeFile(home() + QStringLiteral("/1/2/3/4/5/deep.desktop"), naming);
    writeFile(system() + QStringLiteral("/tool.desktop"), application("Tool", "tool"));

    DesktopEntryIndex index;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(index.displayName(m_program).value_or(QString()), QStringLiteral("Tool"));
    QVERIFY2(clock.elapsed() < 2000, "the broken files held the lookup up");
  }

  // Flatpak exports each application's entry as a link into the application's own folder.
  void readsAnEntryThroughALink() {
    const QString installed = m_root->filePath(QStringLiteral("flatpak/app/share/tool.desktop"));
    writeFile(installed, application("Tool", "tool"));
    QVERIFY(QDir().mkpath(home()));
    QVERIFY(QFile::link(installed, home() + QStringLiteral("/tool.desktop")));
    DesktopEntryIndex index;
    QCOMPARE(index.displayName(m_program).value_or(QString()), QStringLiteral("Tool"));
  }

  void readsTheFoldersAgainWhenTheyChange() {
    DesktopEntryIndex index;
    QVERIFY(!index.displayName(m_program));
    writeFile(home() + QStringLiteral("/tool.desktop"), application("Tool", "tool"));
    QCOMPARE(index.displayName(m_program).value_or(QString()), QStringLiteral("Tool"));
    // Replaced the way package managers do, by renaming a new file over the old one.
    writeFile(home() + QStringLiteral("/tool.desktop.new"), application("Tool 2", "tool"));
    QVERIFY(::rename(QFile::encodeName(home() + QStringLiteral("/tool.desktop.new")).constData(),
                     QFile::encodeName(home() + QStringLiteral("/tool.desktop")).constData()) == 0);
    QCOMPARE(index.displayName(m_program).value_or(QString()), QStringLiteral("Tool 2"));
    writeFile(system() + QStringLiteral("/sub/other.desktop"), application("Other", "/bin/true"));
    QVERIFY(QFile::remove(home() + QStringLiteral("/tool.desktop")));
    QVERIFY(!index.displayName(m_program));
    qputenv("XDG_DATA_HOME", m_root->filePath(QStringLiteral("elsewhere")).toUtf8());
    writeFile(m_root->filePath(QStringLiteral("elsewhere/applications/t.desktop")), application("There", "tool"));
    QCOMPARE(index.displayName(m_program).value_or(QString()), QStringLiteral("There"));
  }
};

QTEST_GUILESS_MAIN(TestDesktopEntryIndex)
#include "test_desktop_entry_index.moc"
