#include "state_file.h"

#include "json_text.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vantrel::devservice {
namespace {

namespace fs = std::filesystem;

// Year 2200: far past any clock a test moves forward, and far from the limits of the clock's arithmetic.
constexpr long long kLatestMilliseconds = 7258118400000LL;

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(size_t(written));
  }
  return true;
}

}  // namespace

StateFile::StateFile(const fs::path& dataDir) : m_dir(dataDir), m_path(dataDir / kFileName) {}

void StateFile::setAside(const std::string& reason) {
  std::lock_guard lock(m_mutex);
  setAsideLocked(reason);
}

void StateFile::setAsideLocked(const std::string& reason) {
  const fs::path aside = m_dir / (std::string(kFileName) + ".damaged");
  std::error_code error;
  fs::rename(m_path, aside, error);
  std::fprintf(stderr, "vantrel_devservice: %s %s; %s, starting with a clean state\n", m_path.c_str(), reason.c_str(),
               error ? "removing it" : ("set aside as " + aside.filename().string()).c_str());
  if (error) fs::remove(m_path, error);
}

std::optional<Json> StateFile::load() {
  std::lock_guard lock(m_mutex);
  // A save cut short by the end of the process leaves its temporary file; the state itself is whole either way.
  std::error_code ignored;
  const std::string temporaryPrefix = std::string(".") + kFileName + ".";
  for (const auto& entry : fs::directory_iterator(m_dir, ignored)) {
    if (entry.path().filename().string().rfind(temporaryPrefix, 0) == 0) fs::remove(entry.path(), ignored);
  }
  // Not following links and not waiting on a pipe: the file is looked at before anything is read from it.
  const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    setAsideLocked(std::string("cannot be read (") + std::strerror(errno) + ")");
    return std::nullopt;
  }
  struct stat info {};
  std::string text;
  std::string problem;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "is not a regular file";
  } else if (info.st_uid != geteuid()) {
    problem = "belongs to another user";
  } else if (size_t(info.st_size) > kMaxBytes) {
    problem = "is larger than " + std::to_string(kMaxBytes / (1024 * 1024)) + " MiB";
  } else {
    text.resize(size_t(info.st_size));
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    if (got != text.size()) problem = "could not be read whole";
  }
  ::close(fd);
  if (problem.empty()) {
    JsonText::Problem parseProblem = JsonText::Problem::None;
    auto state = JsonText::parse(text, &parseProblem, kMaxDepth);
    if (parseProblem == JsonText::Problem::TooDeep) {
      problem = "is nested deeper than " + std::to_string(kMaxDepth) + " levels";
    } else if (!state || !state->is_object()) {
      problem = "is not a JSON object";
    } else {
      return state;
    }
  }
  setAsideLocked(problem);
  return std::nullopt;
}

bool StateFile::save(const Json& state) {
  const std::string text = state.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::lock_guard lock(m_mutex);
  if (text.size() > kMaxBytes) {
    std::fprintf(stderr, "vantrel_devservice: the state has grown past %zu MiB, more than a start reads; not saved\n",
                 kMaxBytes / (1024 * 1024));
    return false;
  }
  std::string temporary = (m_dir / (std::string(".") + kFileName + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());  // mode 0600
  if (fd < 0) {
    std::fprintf(stderr, "vantrel_devservice: cannot save the state in %s: %s\n", m_dir.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = writeAll(fd, text) && fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), m_path.c_str()) != 0) {
    std::fprintf(stderr, "vantrel_devservice: cannot save the state as %s: %s\n", m_path.c_str(), std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  if (const int dir = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  return true;
}

namespace StateFields {

const Json& member(const Json& object, const std::string& name) {
  if (!object.is_object()) throw StateError("an object was expected where " + name + " should be");
  const auto found = object.find(name);
  if (found == object.end()) throw StateError(name + " is missing");
  return *found;
}

const Json& objectMember(const Json& object, const std::string& name) {
  const Json& value = member(object, name);
  if (!value.is_object()) throw StateError(name + " is not an object");
  return value;
}

const Json& arrayMember(const Json& object, const std::string& name) {
  const Json& value = member(object, name);
  if (!value.is_array()) throw StateError(name + " is not an array");
  return value;
}

std::string string(const Json& object, const std::string& name, size_t maxBytes) {
  const Json& value = member(object, name);
  if (!value.is_string() || value.get_ref<const std::string&>().size() > maxBytes) {
    throw StateError(name + " is not a string of at most " + std::to_string(maxBytes) + " bytes");
  }
  return value.get<std::string>();
}

std::optional<std::string> optionalString(const Json& object, const std::string& name, size_t maxBytes) {
  if (member(object, name).is_null()) return std::nullopt;
  return string(object, name, maxBytes);
}

long long integer(const Json& object, const std::string& name, long long min, long long max) {
  const Json& value = member(object, name);
  const bool fits = value.is_number_integer() && (value.is_number_unsigned() ? value.get<unsigned long long>() <=
                                                                                   static_cast<unsigned long long>(max)
                                                                             : value.get<long long>() <= max);
  if (!fits || (!value.is_number_unsigned() && value.get<long long>() < min)) {
    throw StateError(name + " is not an integer from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return value.get<long long>();
}

bool boolean(const Json& object, const std::string& name) {
  const Json& value = member(object, name);
  if (!value.is_boolean()) throw StateError(name + " is not true or false");
  return value.get<bool>();
}

Json time(TimePoint time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

TimePoint time(const Json& object, const std::string& name) {
  return TimePoint(std::chrono::milliseconds(integer(object, name, 0, kLatestMilliseconds)));
}

std::optional<TimePoint> optionalTime(const Json& object, const std::string& name) {
  if (member(object, name).is_null()) return std::nullopt;
  return time(object, name);
}

Json optionalTime(const std::optional<TimePoint>& value) {
  return value ? time(*value) : Json();
}

}  // namespace StateFields

}  // namespace vantrel::devservice
