#pragma once

#include "desktop_entry.h"

#include <QByteArray>
#include <QString>

#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

// Which installed application an executable is, by the desktop entries under the XDG data directories'
// "applications" folders: the entry whose TryExec or Exec program is that executable gives its display name.
//
// The entries are read once and kept; they are read again only when one of the folders changed (its
// modification time) or the environment that says where they are did, so that a lookup costs a few stat calls.
// Entries are untrusted files: size, depth and count are bounded, and nothing in them is ever run.
class DesktopEntryIndex {
 public:
  // The display name of the application whose executable is at the canonical path `executable`; nothing when no
  // entry names it.
  std::optional<QString> displayName(const QByteArray& executable);
  // The display name of the application whose entry's id is `appId` (a Wayland application id names its desktop
  // entry: "org.gnome.Nautilus" is "org.gnome.Nautilus.desktop"), matched without case when no id is exactly it.
  std::optional<QString> displayNameForAppId(const QString& appId);

 private:
  struct Folder {
    QByteArray path;
    bool exists = false;
    timespec modified{};
    bool operator==(const Folder& other) const;
  };

  static Folder stateOf(const QByteArray& path);
  void refreshIfChanged();
  static std::optional<QString> nameOf(const DesktopEntry& entry);
  bool isCurrent(const QByteArray& environment) const;
  void rebuild(const QByteArray& environment);
  void scanFolder(const QByteArray& path, const QByteArray& idPrefix, int depth);
  void readEntry(int folder, const QByteArray& fileName, const QByteArray& entryId);
  QByteArray resolveProgram(const QByteArray& program) const;

  bool m_built = false;
  QByteArray m_environment;
  // Every folder read, with its state then: a change in any of them means entries came or went.
  std::vector<Folder> m_folders;
  // Entry ids already taken: the same id in a later data directory is hidden by the first.
  std::set<QByteArray> m_entryIds;
  // Canonical executable path -> the first application entry that names it.
  std::map<QByteArray, DesktopEntry> m_applications;
  // Application entry id without ".desktop" -> its entry; and the same ids folded to lower case.
  std::map<QString, DesktopEntry> m_applicationIds;
  std::map<QString, DesktopEntry> m_foldedApplicationIds;
  std::vector<QByteArray> m_searchPath;
  int m_filesSeen = 0;
};

}  // namespace vantrel
