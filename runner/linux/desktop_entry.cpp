#include "desktop_entry.h"

#include <QList>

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

}  // namespace

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text) {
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
      inEntryGroup = isEntryGroup;
      found = found || isEntryGroup;
      continue;
    }
    if (!inEntryGroup) continue;
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0) continue;
    values.emplace(line.left(equals).trimmed(), unescapeValue(line.mid(equals + 1).trimmed()));
  }
  if (!found) return std::nullopt;

  DesktopEntry entry;
  entry.m_type = values["Type"];
  entry.m_hidden = values["Hidden"] == "true";
  entry.m_name = values["Name"];
  entry.m_tryExec = values["TryExec"];
  entry.m_execProgram = firstArgument(values["Exec"]);
  for (const auto& [key, value] : values) {
    if (key.startsWith("Name[") && key.endsWith(']')) entry.m_localizedNames.emplace(key.mid(5, key.size() - 6), value);
  }
  return entry;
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
