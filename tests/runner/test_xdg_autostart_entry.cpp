// The autostart entry in a folder of the test's own, for programs at awkward paths: written, checked by
// desktop-file-validate, started by GLib as a GNOME session starts it (`gio launch`), read back and removed. And
// the things that are not the app's own entry at its name: read as off, never followed, left as they were.
#include "await_task.h"
#include "core/outcome.h"
#include "xdg_autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kWait = 10000;

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

Outcome<void> turn(XdgAutostartEntry& entry, bool on) {
  return awaitTask(attempt(entry.setOn(on)));
}

// desktop-file-validate's complaints, empty for a valid entry.
QString validationOf(const QString& path) {
  QProcess validate;
  validate.setProcessChannelMode(QProcess::MergedChannels);
  validate.start(QStringLiteral("desktop-file-validate"), {path});
  if (!validate.waitForFinished(kWait)) return QStringLiteral("desktop-file-validate did not finish");
  const QString said = QString::fromUtf8(validate.readAll());
  if (validate.exitCode() != 0) return said.isEmpty() ? QStringLiteral("refused without a word") : said;
  return said;
}

// A stand-in program at `path` that writes the arguments it was started with, its own path first, one a line.
bool makeRecordingProgram(const QString& path, const QString& record) {
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  QByteArray script = "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '";
  script += QFile::encodeName(record) + "'\n";
  return writeFile(path, script) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

enum class Thing { File, Link, Folder, Pipe };

}  // namespace

Q_DECLARE_METATYPE(Thing)

class TestXdgAutostartEntry : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  QString folder() const { return m_dir.filePath(QStringLiteral("autostart")); }
  QString program() const { return m_dir.filePath(QStringLiteral("opt/Vantrel/vantrel_desktop")); }

  // The entry this program's own writes, made in a scratch folder.
  QByteArray ourEntry() {
    QTemporaryDir scratch;
    XdgAutostartEntry entry(scratch.path(), program());
    return turn(entry, true) ? contentsOf(entry.filePath()) : QByteArray();
  }

 private slots:
  void init() { QVERIFY(QDir().mkpath(folder())); }
  void cleanup() { QDir(folder()).removeRecursively(); }

  void theEntryStartsTheProgramAsItIsNamed_data() {
    QTest::addColumn<QString>("folderName");
    QTest::newRow("plain") << QStringLiteral("bin");
    QTest::newRow("spaces") << QStringLiteral("My Programs/Vantrel  Desktop");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\"");
    QTest::newRow("dollars") << QStringLiteral("$HOME and ${PATH}");
    QTest::newRow("backslashes") << QStringLiteral("back\\slash\\\\two\\");
    QTest::newRow("backticks") << QStringLiteral("`id` and $(id)");
    QTest::newRow("shell characters") << QStringLiteral("it's; a & b | c > d < e ~ #*?[x]");
    QTest::newRow("percent signs") << QStringLiteral("100% sure %u %f %%");
    QTest::newRow("not ASCII") << QStringLiteral("Zeiterfassung f\u00FCr Teams \u2615");
  }

  void theEntryStartsTheProgramAsItIsNamed() {
    QFETCH(QString, folderName);
    const QString path = m_dir.filePath(QStringLiteral("programs/") + folderName + QStringLiteral("/vantrel_desktop"));
    const QString record = m_dir.filePath(QStringLiteral("arguments.txt"));
    QFile::remove(record);
    QVERIFY(makeRecordingProgram(path, record));
    const QString neighbour = QDir(folder()).filePath(QStringLiteral("other-app.desktop"));
    QVERIFY(writeFile(neighbour, "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/true\n"));
    XdgAutostartEntry entry(folder(), path);
    QVERIFY(!entry.isOn());

    const Outcome<void> on = turn(entry, true);
    QVERIFY2(on, qPrintable(on.error()));
    QVERIFY(entry.isOn());
    QCOMPARE(QFileInfo(entry.filePath()).fileName(), QStringLiteral("com.vantrel.Desktop.desktop"));
    const QString complaints = validationOf(entry.filePath());
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints + contentsOf(entry.filePath())));
    const QList<QByteArray> lines = contentsOf(entry.filePath()).split('\n');
    for (const char* line : {"[Desktop Entry]", "Type=Application", "Name=Vantrel", "Icon=com.vantrel.Desktop",
                             "X-GNOME-Autostart-enabled=true"}) {
      QVERIFY2(lines.contains(line), line);
    }
    // Another copy of the program, installed elsewhere, is not what this entry starts.
    QVERIFY(!XdgAutostartEntry(folder(), path + QStringLiteral("2")).isOn());

    if (folderName.contains(u'%')) {
      // GLib looks the program up with its `%%` still doubled, so no GLib desktop starts a program whose path holds a
      // percent sign; the entry names it as the rules say, for the desktops that follow them.
      QVERIFY(lines.contains("Exec=\"" + QFile::encodeName(path).replace("%", "%%") + "\" --autostart"));
    } else {
      QProcess launch;
      launch.setProcessChannelMode(QProcess::MergedChannels);
      launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry.filePath()});
      QVERIFY(launch.waitForFinished(kWait));
      QVERIFY2(launch.exitCode() == 0, launch.readAll().constData());
      QTRY_COMPARE_WITH_TIMEOUT(contentsOf(record), QFile::encodeName(path) + "\n--autostart\n", kWait);
    }

    const Outcome<void> off = turn(entry, false);
    QVERIFY2(off, qPrintable(off.error()));
    QVERIFY(!entry.isOn());
    QVERIFY(!QFileInfo::exists(entry.filePath()));
    QVERIFY(QFileInfo::exists(neighbour));
    // Turning off what is off already is no failure.
    QVERIFY(turn(entry, false));
  }

  void whatIsNotOursReadsAsOffAndStays_data() {
    QTest::addColumn<Thing>("thing");
    QTest::addColumn<QByteArray>("contents");  // the file's, or the file the link names
    QTest::addColumn<bool>("replaceable");
    const QByteArray ours = ourEntry();
    QVERIFY(!ours.isEmpty());
    QByteArray other = ours;
    other.replace(QFile::encodeName(program()), "/usr/bin/other-tracker");
    QTest::newRow("a link to an entry like ours") << Thing::Link << ours << false;
    QTest::newRow("a link to a file of the user's") << Thing::Link << QByteArray("the user's notes\n") << false;
    QTest::newRow("a link to nothing") << Thing::Link << QByteArray() << false;
    QTest::newRow("a folder") << Thing::Folder << QByteArray() << false;
    QTest::newRow("a pipe") << Thing::Pipe << QByteArray() << false;
    QTest::newRow("another program's entry") << Thing::File << other << true;
    QTest::newRow("ours, hidden") << Thing::File << ours + "Hidden=true\n" << true;
    QTest::newRow("ours, switched off by the desktop")
        << Thing::File << QByteArray(ours).replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false")
        << true;
    QTest::newRow("ours, past the size an entry has") << Thing::File << ours + QByteArray(70 * 1024, '#') + "\n"
                                                      << true;
    QTest::newRow("ours, not UTF-8") << Thing::File << QByteArray(ours).replace("Name=Vantrel", "Name=Vantrel\xFF")
                                     << true;
    QTest::newRow("ours, with a second Exec") << Thing::File << ours + "Exec=/usr/bin/other-tracker\n" << true;
    QTest::newRow("our lines in another group")
        << Thing::File << QByteArray(ours).replace("[Desktop Entry]", "[Desktop Action Other]") << true;
    QTest::newRow("an empty file") << Thing::File << QByteArray() << true;
  }

  void whatIsNotOursReadsAsOffAndStays() {
    QFETCH(Thing, thing);
    QFETCH(QByteArray, contents);
    QFETCH(bool, replaceable);
    XdgAutostartEntry entry(folder(), program());
    const QString path = entry.filePath();
    const QString target = m_dir.filePath(QStringLiteral("elsewhere/target.desktop"));
    QFile::remove(target);
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    switch (thing) {
      case Thing::File:
        QVERIFY(writeFile(path, contents));
        break;
      case Thing::Link:
        if (!contents.isEmpty()) QVERIFY(writeFile(target, contents));
        QVERIFY(QFile::link(target, path));
        break;
      case Thing::Folder:
        QVERIFY(QDir().mkpath(path));
        QVERIFY(writeFile(path + QStringLiteral("/inside"), "kept"));
        break;
      case Thing::Pipe:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    }
    const auto unchanged = [&] {
      const QFileInfo at(path);
      switch (thing) {
        case Thing::File:
          return at.isFile() && !at.isSymLink() && contentsOf(path) == contents;
        case Thing::Link:
          return at.isSymLink() && at.symLinkTarget() == target &&
                 (contents.isEmpty() ? !QFileInfo::exists(target) : contentsOf(target) == contents);
        case Thing::Folder:
          return at.isDir() && contentsOf(path + QStringLiteral("/inside")) == "kept";
        case Thing::Pipe: {
          struct stat status {};
          return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
        }
      }
      return false;
    };

    QVERIFY(!entry.isOn());
    QVERIFY(turn(entry, false));
    QVERIFY(unchanged());

    const Outcome<void> on = turn(entry, true);
    if (replaceable) {
      QVERIFY2(on, qPrintable(on.error()));
      QVERIFY(entry.isOn());
      QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    } else {
      QVERIFY(!on);
      // Names the thing in the way, so the user can move it.
      QVERIFY2(on.error().contains(path), qPrintable(on.error()));
      QVERIFY(unchanged());
      QVERIFY(!entry.isOn());
    }
  }

  // The desktop's folder is the one the user's settings name.
  void theFolderIsTheUsersAutostartFolder() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!config.isEmpty());
    QCOMPARE(XdgAutostartEntry::userFolder(), config + QStringLiteral("/autostart"));
  }

  // A folder that cannot be made, or a path no entry can hold: the reason comes back, and nothing is written.
  void aWriteThatCannotBeMadeSaysWhy_data() {
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("programName");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the folder's parent is a file")
        << QStringLiteral("a-file/autostart") << QStringLiteral("vantrel_desktop") << QStringLiteral("folder");
    QTest::newRow("a line break in the program's path")
        << QStringLiteral("autostart") << QStringLiteral("odd\nname/vantrel_desktop") << QStringLiteral("location");
  }

  void aWriteThatCannotBeMadeSaysWhy() {
    QFETCH(QString, folderName);
    QFETCH(QString, programName);
    QFETCH(QString, reason);
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("a-file")), "not a folder"));
    XdgAutostartEntry entry(m_dir.filePath(folderName), m_dir.filePath(programName));

    const Outcome<void> on = turn(entry, true);
    QVERIFY(!on);
    QVERIFY2(on.error().contains(reason), qPrintable(on.error()));
    QVERIFY(!QFileInfo::exists(entry.filePath()));
    QVERIFY(!entry.isOn());
  }
};

QTEST_GUILESS_MAIN(TestXdgAutostartEntry)
#include "test_xdg_autostart_entry.moc"
