#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <map>
#include <optional>

namespace vantrel {

// What the program reads of one desktop entry file (freedesktop.org Desktop Entry format): its kind, whether it
// was removed, its names and the program it would run. The file is whatever some package or user wrote: read
// as text, never run.
class DesktopEntry {
 public:
  // Null when the text has no "[Desktop Entry]" group.
  static std::optional<DesktopEntry> parse(const QByteArray& text);

  // Type=Application, not Hidden=true.
  bool isApplication() const { return m_type == "Application" && !m_hidden; }
  // The Name for `locale` (Name[lang_COUNTRY], then Name[lang]), else the plain Name; may be empty.
  QString name(const QLocale& locale) const;
  // TryExec as written; empty when there is none.
  const QByteArray& tryExec() const { return m_tryExec; }
  // The first word of Exec, its quoting undone; empty when there is none or its quoting is broken.
  const QByteArray& execProgram() const { return m_execProgram; }

 private:
  QByteArray m_type;
  bool m_hidden = false;
  QByteArray m_name;
  std::map<QByteArray, QByteArray> m_localizedNames;
  QByteArray m_tryExec;
  QByteArray m_execProgram;
};

}  // namespace vantrel
