#pragma once

#include "clock.h"
#include "json.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace vantrel::devservice {

// What a restart must not lose (accounts, sign-ins, issued tokens, time logs and screenshot records), as one JSON
// document in <data dir>/state.json. It is replaced whole and atomically (temporary file, fsync, rename), readable by
// its owner only.
//
// The file is read as untrusted input: one larger than kMaxBytes, nested deeper than kMaxDepth, not a plain file, or
// not of the expected shape is set aside as state.json.damaged, and the service starts clean with a line on standard
// error saying so.
class StateFile {
 public:
  // A year of a working day's activity windows takes about 30 MiB; parsed, a hostile document of this size could take
  // ten times as much memory, so the bound is not set higher.
  static constexpr size_t kMaxBytes = 64 * 1024 * 1024;
  static constexpr int kMaxDepth = 128;
  static constexpr const char* kFileName = "state.json";

  explicit StateFile(const std::filesystem::path& dataDir);

  // The saved document; none for a fresh data dir or a file that had to be set aside.
  std::optional<Json> load();
  // False (with a line on standard error) when the document could not be written; the previous file then stays.
  bool save(const Json& state);
  // For a document that was read but turned out not to be of the expected shape.
  void setAside(const std::string& reason);

 private:
  void setAsideLocked(const std::string& reason);

  std::filesystem::path m_dir;
  std::filesystem::path m_path;
  std::mutex m_mutex;
};

// A state document that does not have the expected shape; the message names the member.
class StateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Typed reads of a state document's members, each refusing with a StateError that names the member.
namespace StateFields {

const Json& member(const Json& object, const std::string& name);
const Json& objectMember(const Json& object, const std::string& name);
const Json& arrayMember(const Json& object, const std::string& name);
std::string string(const Json& object, const std::string& name, size_t maxBytes = 4096);
std::optional<std::string> optionalString(const Json& object, const std::string& name, size_t maxBytes = 4096);
long long integer(const Json& object, const std::string& name, long long min, long long max);
bool boolean(const Json& object, const std::string& name);
// Times are kept as milliseconds since 1970, within years the service can reach.
Json time(TimePoint time);
TimePoint time(const Json& object, const std::string& name);
std::optional<TimePoint> optionalTime(const Json& object, const std::string& name);
Json optionalTime(const std::optional<TimePoint>& time);

}  // namespace StateFields

}  // namespace vantrel::devservice
