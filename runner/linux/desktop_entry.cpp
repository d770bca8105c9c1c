#include "desktop_entry.h"

#include <QList>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel {

namespace {

// A string value's escapes: \s \n \t \r \\ (an unknown one is kept as written).
QByteArray unescapeValue(const QByteArray& value) {
  QByteArray out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    switch (const char next = value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += next;
        break;
    }
  }
  return out;
}

// The program of an Exec value: the first word, or the first double-quoted argument with its \" \` \$ \\ undone.
QByteArray firstArgument(const QByteArray& exec) {
  qsizetype i = 0;
  while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
  QByteArray program;
  if (i < exec.size() && exec[i] == '"') {
    for (++i; i < exec.size(); ++i) {
      const char c = exec[i];
      if (c == '"') return program;
      if (c == '\\' && i + 1 < exec.size()) {
        program += exec[++i];
      } else {
        program += c;
      }
    }
    return {};  // no closing quote
  }
  while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') program += exec[i++];
  return program;
}

bool isUtf8(const QByteArray& text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8(text);  // only decoding finds the error
  return !utf8.hasError();
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::read(int folder, const QByteArray& fileName, Links links) {
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == Links::Refuse ? O_NOFOLLOW : 0);
  const int fd = openat(folder, fileName.constData(), flags);
  if (fd < 0) return std::nullopt;
  QByteArray text;
  struct stat info {};
  bool whole = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxBytes;
  while (whole) {
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      whole = got == 0;
      break;
    }
    text.append(chunk, qsizetype(got));
    // A file that grew past the bound while it was read is as unwelcome as one that was already too big.
    whole = text.size() <= kMaxBytes;
  }
  close(fd);
  if (!whole) return std::nullopt;
  return parse(text);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text) {
  DesktopEntry entry;
  entry.m_strict = isUtf8(text);
  // The group's keys; a key given twice keeps its first value.
  std::map<QByteArray, QByteArray> values;
  bool found = false;
  bool inEntryGroup = false;
  for (const QByteArray& rawLine : text.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      // The same group twice is a broken file: read no further.
      const bool isEntryGroup = line == "[Desktop Entry]";
      if (isEntryGroup && found) break;
      // Another group before it (where desktops differ in what they make of it).
      if (!isEntryGroup && !found) entry.m_strict = false;
      inEntryGroup = isEntryGroup;
      found = found || isEntryGroup;
      continue;
    }
    if (!inEntryGroup) continue;
    const qsizetype equals = line.indexOf('=');
    const bool added =
        equals > 0 && values.emplace(line.left(equals).trimmed(), unescapeValue(line.mid(equals + 1).trimmed())).second;
    entry.m_strict = entry.m_strict && added;
  }
  if (!found) return std::nullopt;

  entry.m_type = values["Type"];
  entry.m_hidden = values["Hidden"] == "true";
  entry.m_autostartDisabled = values["X-GNOME-Autostart-enabled"] == "false";
  entry.m_name = values["Name"];
  entry.m_tryExec = values["TryExec"];
  entry.m_exec = values["Exec"];
  for (const auto& [key, value] : values) {
    if (key.startsWith("Name[") && key.endsWith(']')) entry.m_localizedNames.emplace(key.mid(5, key.size() - 6), value);
  }
  return entry;
}

QByteArray DesktopEntry::execProgram() const {
  return firstArgument(m_exec);
}

QString DesktopEntry::name(const QLocale& locale) const {
  const QByteArray full = locale.name().toUtf8();  // "de_DE"
  const QByteArray language = full.left(full.indexOf('_'));
  for (const QByteArray& key : {full, language}) {
    const auto found = m_localizedNames.find(key);
    if (found != m_localizedNames.end() && !found->second.isEmpty()) return QString::fromUtf8(found->second);
  }
  return QString::fromUtf8(m_name);
}

}  // namespace vantrel
