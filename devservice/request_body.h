#pragma once

#include "json.h"

#include <httplib.h>

#include <map>
#include <string>
#include <vector>

namespace vantrel::devservice {

struct FormPart {
  std::string name;
  std::string filename;  // empty for a text field
  std::string contentType;
  std::string data;
  bool isFile() const { return !filename.empty(); }
};

// A request's body, read in full before anything else looks at the request and never beyond the size limit, so an
// oversized upload is refused without being held in memory.
class RequestBody {
 public:
  static constexpr size_t kMaxBytes = 20 * 1024 * 1024;

  enum class Outcome { Read, TooLarge, Unreadable };

  // For requests that carry content (POST); multipart forms are split into their parts.
  static RequestBody read(const httplib::Request& request, const httplib::ContentReader& reader,
                          httplib::Response& response);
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

 private:
  Outcome m_outcome = Outcome::Read;
  bool m_multipart = false;
  std::string m_raw;
  std::vector<FormPart> m_parts;
  size_t m_size = 0;
};

}  // namespace vantrel::devservice
