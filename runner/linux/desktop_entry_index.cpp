#include "desktop_entry_index.h"

#include <QDir>
#include <QLocale>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace vantrel {

namespace {

// Bounds for folders that anyone may fill: a few hundred entries on a desktop.
constexpr int kMaxDepth = 4;
constexpr int kMaxFiles = 8192;

QByteArray environmentValue(const char* name) {
  return qgetenv(name);
}

// The XDG data directories, most important first; relative paths are invalid there and ignored.
std::vector<QByteArray> dataDirectories() {
  std::vector<QByteArray> directories;
  QByteArray home = environmentValue("XDG_DATA_HOME");
  if (!home.startsWith('/')) home = QFile::encodeName(QDir::homePath()) + "/.local/share";
  directories.push_back(home);
  QByteArray others = environmentValue("XDG_DATA_DIRS");
  if (others.isEmpty()) others = "/usr/local/share:/usr/share";
  for (const QByteArray& directory : others.split(':')) {
    if (directory.startsWith('/')) directories.push_back(directory);
  }
  return directories;
}

QByteArray canonicalPath(const QByteArray& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.constData(), resolved)) return {};
  return QByteArray(resolved);
}

bool isExecutableFile(const QByteArray& path) {
  struct stat info {};
  return stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && access(path.constData(), X_OK) == 0;
}

}  // namespace

bool DesktopEntryIndex::Folder::operator==(const Folder& other) const {
  return path == other.path && exists == other.exists && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

void DesktopEntryIndex::refreshIfChanged() {
  const QByteArray environment = environmentValue("XDG_DATA_HOME") + '\0' + environmentValue("XDG_DATA_DIRS") + '\0' +
                                 environmentValue("HOME") + '\0' + environmentValue("PATH");
  if (!isCurrent(environment)) rebuild(environment);
}

std::optional<QString> DesktopEntryIndex::nameOf(const DesktopEntry& entry) {
  const QString name = entry.name(QLocale());
  if (name.trimmed().isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> DesktopEntryIndex::displayName(const QByteArray& executable) {
  refreshIfChanged();
  const auto found = m_applications.find(executable);
  if (found == m_applications.end()) return std::nullopt;
  return nameOf(found->second);
}

std::optional<QString> DesktopEntryIndex::displayNameForAppId(const QString& appId) {
  if (appId.isEmpty()) return std::nullopt;
  refreshIfChanged();
  auto found = m_applicationIds.find(appId);
  if (found == m_applicationIds.end()) {
    found = m_foldedApplicationIds.find(appId.toLower());
    if (found == m_foldedApplicationIds.end()) return std::nullopt;
  }
  return nameOf(found->second);
}

DesktopEntryIndex::Folder DesktopEntryIndex::stateOf(const QByteArray& path) {
  Folder folder{path};
  struct stat info {};
  if (stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
    folder.exists = true;
    folder.modified = info.st_mtim;
  }
  return folder;
}

bool DesktopEntryIndex::isCurrent(const QByteArray& environment) const {
  if (!m_built || environment != m_environment) return false;
  return std::all_of(m_folders.begin(), m_folders.end(),
                     [](const Folder& folder) { return stateOf(folder.path) == folder; });
}

void DesktopEntryIndex::rebuild(const QByteArray& environment) {
  m_built = true;
  m_environment = environment;
  m_folders.clear();
  m_entryIds.clear();
  m_applications.clear();
  m_applicationIds.clear();
  m_foldedApplicationIds.clear();
  m_filesSeen = 0;
  m_searchPath.clear();
  QByteArray path = environmentValue("PATH");
  if (path.isEmpty()) path = "/usr/local/bin:/usr/bin:/bin";
  for (const QByteArray& directory : path.split(':')) {
    if (directory.startsWith('/')) m_searchPath.push_back(directory);
  }
  for (const QByteArray& directory : dataDirectories()) scanFolder(directory + "/applications", {}, 0);
}

void DesktopEntryIndex::scanFolder(const QByteArray& path, const QByteArray& idPrefix, int depth) {
  // Watched before reading, so that a change made while we read shows at the next lookup.
  m_folders.push_back(stateOf(path));
  if (!m_folders.back().exists) return;
  DIR* folder = opendir(path.constData());
  if (!folder) return;
  std::vector<QByteArray> names;
  while (const dirent* item = readdir(folder)) {
    const QByteArray name(item->d_name);
    if (name != "." && name != "..") names.push_back(name);
    if (qsizetype(names.size()) > kMaxFiles) break;
  }
  // Sorted, so that which of two entries naming one program wins does not depend on the file system's order.
  std::sort(names.begin(), names.end());
  const int fd = dirfd(folder);
  for (const QByteArray& name : names) {
    if (m_filesSeen >= kMaxFiles) break;
    struct stat info {};
    if (fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // Linked folders are not followed: a link back up would list the same entries without end.
      if (depth < kMaxDepth) scanFolder(path + '/' + name, idPrefix + name + '-', depth + 1);
    } else if (name.endsWith(".desktop")) {
      ++m_filesSeen;
      readEntry(fd, name, idPrefix + name);
    }
  }
  closedir(folder);
}

void DesktopEntryIndex::readEntry(int folder, const QByteArray& fileName, const QByteArray& entryId) {
  if (m_entryIds.count(entryId)) return;
  const std::optional<DesktopEntry> entry = DesktopEntry::read(folder, fileName, DesktopEntry::Links::Follow);
  if (!entry) return;
  // A readable entry takes its id even when it is hidden or no application: that is how a user's own entry
  // removes a system one.
  m_entryIds.insert(entryId);
  if (!entry->isApplication()) return;
  const QString id = QString::fromUtf8(entryId.chopped(int(sizeof(".desktop") - 1)));
  m_applicationIds.emplace(id, *entry);
  m_foldedApplicationIds.emplace(id.toLower(), *entry);
  for (const QByteArray& program : {entry->tryExec(), entry->execProgram()}) {
    const QByteArray executable = resolveProgram(program);
    if (!executable.isEmpty()) m_applications.emplace(executable, *entry);
  }
}

QByteArray DesktopEntryIndex::resolveProgram(const QByteArray& program) const {
  if (program.isEmpty() || program.contains('\0')) return {};
  if (program.startsWith('/')) return canonicalPath(program);
  // A relative path with a folder in it means nothing in an entry; a bare name is looked up like a shell would.
  if (program.contains('/')) return {};
  for (const QByteArray& directory : m_searchPath) {
    const QByteArray candidate = directory + '/' + program;
    if (isExecutableFile(candidate)) return canonicalPath(candidate);
  }
  return {};
}

}  // namespace vantrel
