#include "signing_key.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantrel::devservice {
namespace {

std::string failure(const std::filesystem::path& file, const std::string& what) {
  return file.string() + ": " + what;
}

bool writeAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= size_t(written);
  }
  return true;
}

// Reads the key of an existing file after checking it is a plain file of this user, shared with nobody.
std::optional<SigningKey::Bytes> readKey(const std::filesystem::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    error = failure(file, std::strerror(errno));
    return std::nullopt;
  }
  struct stat info {};
  SigningKey::Bytes key{};
  ssize_t got = -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = failure(file, "not a regular file");
  } else if (info.st_uid != geteuid()) {
    error = failure(file, "belongs to another user");
  } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    error = failure(file, "others may read or change it; remove it to have a new key made (signs everybody out)");
  } else if (info.st_size != off_t(key.size()) || (got = ::read(fd, key.data(), key.size())) != ssize_t(key.size())) {
    error = failure(file, "is not a key of " + std::to_string(key.size()) +
                              " bytes; remove it to have a new key made (signs everybody out)");
  }
  ::close(fd);
  if (!error.empty()) {
    sodium_memzero(key.data(), key.size());
    return std::nullopt;
  }
  return key;
}

}  // namespace

std::optional<SigningKey::Bytes> SigningKey::loadOrCreate(const std::filesystem::path& dataDir, std::string& error) {
  const std::filesystem::path file = dataDir / kFileName;
  error.clear();
  struct stat info {};
  if (::lstat(file.c_str(), &info) == 0) return readKey(file, error);

  // Written whole under a temporary name and linked into place, which fails if the name exists: two services
  // starting on one data dir agree on one key, and no one ever reads half a key.
  std::string temporary = (dataDir / ".signing.key.XXXXXX").string();
  const int fd = mkstemp(temporary.data());  // mode 0600
  if (fd < 0) {
    error = failure(file, std::strerror(errno));
    return std::nullopt;
  }
  Bytes key{};
  crypto_auth_hmacsha256_keygen(key.data());
  const bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key.data(), key.size()) && fsync(fd) == 0;
  ::close(fd);
  const bool linked = written && ::link(temporary.c_str(), file.c_str()) == 0;
  const int linkError = errno;
  ::unlink(temporary.c_str());
  if (linked) {
    // The new name must survive a power cut, or the next start would sign with another key.
    if (const int dir = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      fsync(dir);
      ::close(dir);
    }
    return key;
  }
  sodium_memzero(key.data(), key.size());
  if (written && linkError == EEXIST) return readKey(file, error);
  error = failure(file, std::strerror(linkError));
  return std::nullopt;
}

}  // namespace vantrel::devservice
