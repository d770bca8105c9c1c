#include "screenshot_files.h"

#include "http_error.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vantrel::devservice {

namespace fs = std::filesystem;

ScreenshotFiles::ScreenshotFiles(const fs::path& dataDir) : m_root(fs::canonical(dataDir)) {}

bool ScreenshotFiles::isServiceId(std::string_view id) {
  // A lower-case UUID: hex digits and hyphens in the 8-4-4-4-12 layout.
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = id[i];
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool ScreenshotFiles::inside(const fs::path& path) const {
  // Resolves symbolic links on the way, so a link planted in the data dir cannot lead a write elsewhere.
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(path, error);
  if (error) return false;
  const auto [rootEnd, pathPos] = std::mismatch(m_root.begin(), m_root.end(), resolved.begin(), resolved.end());
  return rootEnd == m_root.end() && pathPos != resolved.end();
}

std::string ScreenshotFiles::storedPathOf(const std::string& timeLogId, const std::string& screenshotId) {
  return (fs::path("screenshots") / timeLogId / (screenshotId + ".png")).generic_string();
}

bool ScreenshotFiles::prepareSpool() const {
  std::error_code error;
  const fs::path spool = spoolDirectory();
  fs::create_directory(spool, error);
  if (error || fs::is_symlink(spool, error) || !fs::is_directory(spool, error)) return false;
  for (const auto& entry : fs::directory_iterator(spool, error)) fs::remove(entry.path(), error);
  return true;
}

std::string ScreenshotFiles::save(const std::string& timeLogId, const std::string& screenshotId,
                                  SpooledFile& upload) const {
  if (!isServiceId(timeLogId) || !isServiceId(screenshotId)) throw HttpError(500, "Could not store the screenshot");
  const fs::path relative = storedPathOf(timeLogId, screenshotId);
  const fs::path target = m_root / relative;
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error || !inside(target.parent_path())) throw HttpError(500, "Could not store the screenshot");

  if (!upload.moveTo(target)) throw HttpError(500, "Could not store the screenshot");
  return relative.generic_string();
}

std::optional<std::string> ScreenshotFiles::read(const std::string& storedPath) const {
  const fs::path path = m_root / storedPath;
  if (!inside(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace vantrel::devservice
