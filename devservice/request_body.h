#pragma once

#include "json.h"

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::devservice {

// The bytes of an uploaded file, written to a file of their own in the spool directory as they arrive, so that a
// 20 MiB screenshot never sits in memory. The file goes when this does, unless it was moved to its place.
class SpooledFile {
 public:
  // None when the file cannot be made.
  static std::unique_ptr<SpooledFile> create(const std::filesystem::path& directory);
  ~SpooledFile();
  SpooledFile(const SpooledFile&) = delete;
  SpooledFile& operator=(const SpooledFile&) = delete;

  bool append(const char* data, size_t length);
  // Renames the file to the target, which must be on the same file system; it is then no longer this object's.
  bool moveTo(const std::filesystem::path& target);

 private:
  SpooledFile(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}

  int m_fd = -1;
  std::filesystem::path m_path;
  bool m_moved = false;
};

struct FormPart {
  // Text fields longer than this are only measured: no field the service reads comes near it.
  static constexpr size_t kMaxTextBytes = 64 * 1024;
  // What is kept in memory of a file part: enough to recognise its type.
  static constexpr size_t kHeadBytes = 16;

  std::string name;
  std::string filename;  // empty for a text field
  std::string contentType;
  std::string data;                   // a text field's value (up to kMaxTextBytes), or a file's first kHeadBytes
  size_t size = 0;                    // bytes sent
  std::shared_ptr<SpooledFile> file;  // a file part's bytes
  bool isFile() const { return !filename.empty(); }
};

// A request's body, read in full before anything else looks at the request and never beyond the size limit, so an
// oversized upload is refused without being held in memory. Uploaded files go to disk as they arrive.
class RequestBody {
 public:
  static constexpr size_t kMaxBytes = 20 * 1024 * 1024;

  enum class Outcome { Read, TooLarge, Unreadable, NotStored };

  // For requests that carry content (POST); multipart forms are split into their parts, and their files are
  // spooled to the directory given.
  static RequestBody read(const httplib::Request& request, const httplib::ContentReader& reader,
                          httplib::Response& response, const std::filesystem::path& spoolDirectory);
  // For requests without content (GET).
  static RequestBody empty();

  Outcome outcome() const { return m_outcome; }
  bool isMultipart() const { return m_multipart; }
  const std::string& raw() const { return m_raw; }
  const std::vector<FormPart>& parts() const { return m_parts; }
  size_t size() const { return m_size; }

  // The body as a JSON object; throws a 400 HttpError for anything else.
  Json jsonObject() const;
  // The body as an application/x-www-form-urlencoded form (first value of each name).
  std::map<std::string, std::string> formFields() const;
  // A short hash that is the same when a client sends the same request again and differs for another request. A form
  // is hashed part by part (name, file name, type, size, and the text or a file's first bytes), since its boundary
  // changes from one sending to the next; a file's later bytes are not read back from disk for it.
  std::string digest() const;

 private:
  Outcome m_outcome = Outcome::Read;
  bool m_multipart = false;
  std::string m_raw;
  std::vector<FormPart> m_parts;
  size_t m_size = 0;
};

}  // namespace vantrel::devservice
