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
  // Past this, a file is no desktop entry anyone wrote by hand or by package, and is not read further.
  static constexpr qsizetype kMaxBytes = 64 * 1024;

  // Whether a link in the file's place is read through. Application folders hold links to entries installed
  // elsewhere (Flatpak's exports); a file the program writes itself is never one.
  enum class Links { Follow, Refuse };

  // The entry in `fileName` under the open folder `folder` (AT_FDCWD for a path of its own): null unless it is a
  // regular file of at most kMaxBytes holding one. Opened without waiting, so that a pipe in its place cannot hold
  // the reader up.
  static std::optional<DesktopEntry> read(int folder, const QByteArray& fileName, Links links);
  // Null when the text has no "[Desktop Entry]" group.
  static std::optional<DesktopEntry> parse(const QByteArray& text);

  // Type=Application, not Hidden=true.
  bool isApplication() const { return m_type == "Application" && !m_hidden; }
  // UTF-8 text, the entry's group first, each of its lines a key and a value, no key given twice: a file that one
  // desktop could read otherwise than another is not.
  bool isStrict() const { return m_strict; }
  // X-GNOME-Autostart-enabled=false: GNOME's settings switched this autostart entry off.
  bool isAutostartDisabled() const { return m_autostartDisabled; }
  // The Name for `locale` (Name[lang_COUNTRY], then Name[lang]), else the plain Name; may be empty.
  QString name(const QLocale& locale) const;
  // TryExec as written; empty when there is none.
  const QByteArray& tryExec() const { return m_tryExec; }
  // Exec with the string's escapes undone and its quoting left as it is; empty when there is none.
  const QByteArray& exec() const { return m_exec; }
  // The first word of Exec, its quoting undone; empty when there is none or its quoting is broken.
  QByteArray execProgram() const;

 private:
  QByteArray m_type;
  bool m_hidden = false;
  bool m_strict = true;
  bool m_autostartDisabled = false;
  QByteArray m_name;
  std::map<QByteArray, QByteArray> m_localizedNames;
  QByteArray m_tryExec;
  QByteArray m_exec;
};

}  // namespace vantrel
