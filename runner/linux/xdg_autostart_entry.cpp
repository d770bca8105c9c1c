#include "xdg_autostart_entry.h"

#include "desktop_entry.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QtConcurrent>

#include <QCoroFuture>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace vantrel {
namespace {

// The Exec value that starts the program with the flag, as the desktop reads it once the string's own escapes are
// undone. The path is quoted, so that spaces and the other characters the rules reserve stay in it; inside the quotes
// `"`, `` ` ``, `$` and `\` take a backslash; a literal `%` is doubled (a single one would begin a field code). None
// for a path with a control character, which no Exec line holds.
std::optional<QString> execLine(const QString& program) {
  QString line = QStringLiteral("\"");
  for (const QChar c : program) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return std::nullopt;
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
      line += u'\\';
    } else if (c == u'%') {
      line += u'%';
    }
    line += c;
  }
  return line + u"\" " + QLatin1String(LoginStart::kFlag);
}

// A plain string value: only the backslash needs escaping, the text holding no control character.
QString stringValue(const QString& text) {
  QString escaped = text;
  return escaped.replace(u'\\', QLatin1String("\\\\"));
}

std::optional<QByteArray> contentsFor(const QString& program) {
  const std::optional<QString> exec = execLine(program);
  if (!QDir::isAbsolutePath(program) || !exec) return std::nullopt;
  const QStringList lines{
      QStringLiteral("[Desktop Entry]"),
      QStringLiteral("Type=Application"),
      QStringLiteral("Name=Vantrel"),
      QStringLiteral("Comment=Starts Vantrel in the tray when you sign in"),
      QStringLiteral("Icon=com.vantrel.Desktop"),
      // Once the program is gone from there, the desktop skips the entry instead of failing to start it.
      u"TryExec=" + stringValue(program),
      u"Exec=" + stringValue(*exec),
      QStringLiteral("Terminal=false"),
      QStringLiteral("X-GNOME-Autostart-enabled=true"),
  };
  return (lines.join(u'\n') + u'\n').toUtf8();
}

enum class Found { Nothing, RegularFile, Link, Folder, Other, Unreadable };

// What is at the path itself, a link not followed.
Found whatIsAt(const QString& path) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
    return errno == ENOENT ? Found::Nothing : Found::Unreadable;
  if (S_ISLNK(status.st_mode)) return Found::Link;
  if (S_ISDIR(status.st_mode)) return Found::Folder;
  return S_ISREG(status.st_mode) ? Found::RegularFile : Found::Other;
}

// Whether the file at the path is an entry that starts this program at sign-in.
bool startsProgram(const QString& path, const QString& program) {
  const std::optional<QString> exec = execLine(program);
  if (!exec) return false;
  // A link is never read through: what it names is not the file this program writes.
  const std::optional<DesktopEntry> entry =
      DesktopEntry::read(AT_FDCWD, QFile::encodeName(path), DesktopEntry::Links::Refuse);
  // A desktop that reads some other Exec or group than this one might start another program.
  return entry && entry->isStrict() && entry->isApplication() && !entry->isAutostartDisabled() &&
         entry->exec() == exec->toUtf8();
}

// Each returns why it failed, for the user; empty when done. They run on a worker.

QString writeEntry(const QString& folder, const QString& program) {
  const std::optional<QByteArray> contents = contentsFor(program);
  if (!contents) return u"Vantrel's location (" + program + u") cannot be written into an autostart entry.";
  const QString path = QDir(folder).filePath(QLatin1String(XdgAutostartEntry::kFileName));
  if (!QDir().mkpath(folder)) return u"Could not create the folder " + folder + u'.';
  switch (whatIsAt(path)) {
    case Found::Nothing:
    case Found::RegularFile:
      break;
    case Found::Link:
      return path + u" is a link that Vantrel did not make: move it away, then try again.";
    case Found::Folder:
    case Found::Other:
      return path + u" is not a file that Vantrel made: move it away, then try again.";
    case Found::Unreadable:
      return u"Could not look at " + path + u'.';
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(*contents) != contents->size() || !file.commit())
    return u"Could not write " + path + u": " + file.errorString();
  return {};
}

QString removeEntry(const QString& folder, const QString& program) {
  const QString path = QDir(folder).filePath(QLatin1String(XdgAutostartEntry::kFileName));
  // Anything else there does not start this program: it stays as it is.
  if (!startsProgram(path, program)) return {};
  if (::unlink(QFile::encodeName(path).constData()) == 0) return {};
  const int error = errno;
  if (error == ENOENT) return {};
  return u"Could not remove " + path + u": " + QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

XdgAutostartEntry::XdgAutostartEntry(QString folder, QString program)
    : m_folder(std::move(folder)), m_program(std::move(program)) {}

QString XdgAutostartEntry::userFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("autostart"));
}

QString XdgAutostartEntry::filePath() const {
  return QDir(m_folder).filePath(QLatin1String(kFileName));
}

bool XdgAutostartEntry::isOn() const {
  return startsProgram(filePath(), m_program);
}

QCoro::Task<> XdgAutostartEntry::setOn(bool on) {
  // Off the UI thread: saving waits for the disk.
  const QString failure = co_await QtConcurrent::run(on ? &writeEntry : &removeEntry, m_folder, m_program);
  if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
}

}  // namespace vantrel
