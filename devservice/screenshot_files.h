#pragma once

#include "request_body.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::devservice {

// Uploaded screenshots on disk, under <data dir>/screenshots/<time log id>/<screenshot id>.png. Both ids are ones
// this service made; nothing the client sends becomes part of a path, and nothing is written outside the data dir.
class ScreenshotFiles {
 public:
  explicit ScreenshotFiles(const std::filesystem::path& dataDir);

  // Moves an upload to its place; the stored path relative to the data dir. Throws a 500 HttpError when it cannot.
  std::string save(const std::string& timeLogId, const std::string& screenshotId, SpooledFile& upload) const;
  // Where uploads are spooled while they arrive: inside the data dir, so that saving one is a rename.
  std::filesystem::path spoolDirectory() const { return m_root / kSpoolDirectory; }
  // Makes the spool directory, and empties it of what an interrupted run left.
  bool prepareSpool() const;

  static constexpr const char* kSpoolDirectory = ".incoming";
  std::optional<std::string> read(const std::string& storedPath) const;

  static bool isServiceId(std::string_view id);
  // Where a screenshot lives, relative to the data dir: screenshots/<time log id>/<screenshot id>.png.
  static std::string storedPathOf(const std::string& timeLogId, const std::string& screenshotId);

 private:
  bool inside(const std::filesystem::path& path) const;

  std::filesystem::path m_root;
};

}  // namespace vantrel::devservice
