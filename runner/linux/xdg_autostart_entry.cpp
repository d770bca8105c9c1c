#include "xdg_autostart_entry.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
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

const QString kGroup = QStringLiteral("[Desktop Entry]");

// The program's path as the first argument of an Exec line. Quoted, so that spaces and the other characters the
// rules reserve stay in it; inside the quotes `"`, `` ` ``, `$` and `\` take a backslash; a literal `%` is doubled
// (a single one would begin a field code). The value is then a string like any other, where a backslash is written
// twice: a backslash in the path becomes four. None for a path with a control character, which no Exec line holds.
std::optional<QString> execArgument(const QString& program) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : program) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return std::nullopt;
    if (c == u'"' || c == u'`' || c == u'$') {
      quoted += u"\\\\";
    } else if (c == u'\\') {
      quoted += u"\\\\\\\\";
      continue;
    } else if (c == u'%') {
      quoted += u'%';
    }
    quoted += c;
  }
  return quoted + u'"';
}

// A plain string value: only the backslash needs escaping, the path holding no control character.
QString stringValue(const QString& text) {
  QString escaped = text;
  return escaped.replace(u'\\', QLatin1String("\\\\"));
}

QString execLine(const QString& program) {
  return *execArgument(program) + u' ' + QLatin1String(LoginStart::kFlag);
}

std::optional<QByteArray> contentsFor(const QString& program) {
  if (!QDir::isAbsolutePath(program) || !execArgument(program)) return std::nullopt;
  const QStringList lines{
      kGroup,
      QStringLiteral("Type=Application"),
      QStringLiteral("Name=Vantrel"),
      QStringLiteral("Comment=Starts Vantrel in the tray when you sign in"),
      QStringLiteral("Icon=com.vantrel.Desktop"),
      // Once the program is gone from there, the desktop skips the entry instead of failing to start it.
      u"TryExec=" + stringValue(program),
      u"Exec=" + execLine(program),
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

// The file's bytes when it is a regular file (not through a link) of at most kMaxBytes. Opened without waiting, so
// that a pipe put in its place cannot hold the reader up.
std::optional<QByteArray> readBounded(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  QByteArray bytes;
  struct stat status {};
  bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= XdgAutostartEntry::kMaxBytes;
  while (whole) {
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      whole = got == 0;
      break;
    }
    bytes.append(chunk, qsizetype(got));
    whole = bytes.size() <= XdgAutostartEntry::kMaxBytes;
  }
  ::close(fd);
  if (!whole) return std::nullopt;
  return bytes;
}

// The keys of the entry's group as written; none when the text is no desktop entry, or names a key twice.
std::optional<QHash<QString, QString>> entryKeys(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(bytes);
  if (utf8.hasError()) return std::nullopt;
  QHash<QString, QString> keys;
  bool inEntry = false;
  bool seenGroup = false;
  for (const QString& rawLine : text.split(u'\n')) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      // The entry's group comes first; later groups (actions) say nothing about starting.
      inEntry = !seenGroup && line == kGroup;
      if (!inEntry && !seenGroup) return std::nullopt;
      seenGroup = true;
      continue;
    }
    if (!inEntry) continue;
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0) return std::nullopt;
    const QString key = line.left(equals).trimmed();
    if (keys.contains(key)) return std::nullopt;
    keys.insert(key, line.mid(equals + 1).trimmed());
  }
  if (!seenGroup) return std::nullopt;
  return keys;
}

// Whether the file at the path is an entry that starts this program at sign-in.
bool startsProgram(const QString& path, const QString& program) {
  if (!execArgument(program)) return false;
  const std::optional<QByteArray> bytes = readBounded(path);
  if (!bytes) return false;
  const std::optional<QHash<QString, QString>> keys = entryKeys(*bytes);
  if (!keys) return false;
  return keys->value(QStringLiteral("Type")) == u"Application" &&
         keys->value(QStringLiteral("Exec")) == execLine(program) && keys->value(QStringLiteral("Hidden")) != u"true" &&
         keys->value(QStringLiteral("X-GNOME-Autostart-enabled")) != u"false";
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
