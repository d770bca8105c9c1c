#include "request_body.h"

#include "base64_url.h"
#include "http_error.h"
#include "json_text.h"

#include <sodium.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace vantrel::devservice {
namespace {

constexpr size_t kMaxParts = 32;

}  // namespace

std::unique_ptr<SpooledFile> SpooledFile::create(const std::filesystem::path& directory) {
  std::string path = (directory / "upload-XXXXXX").string();
  const int fd = mkostemp(path.data(), O_CLOEXEC);  // mode 0600, a name nobody else has
  if (fd < 0) return nullptr;
  return std::unique_ptr<SpooledFile>(new SpooledFile(fd, path));
}

SpooledFile::~SpooledFile() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_moved) ::unlink(m_path.c_str());
}

bool SpooledFile::append(const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(m_fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    length -= size_t(written);
  }
  return true;
}

bool SpooledFile::moveTo(const std::filesystem::path& target) {
  if (m_moved || ::rename(m_path.c_str(), target.c_str()) != 0) return false;
  m_moved = true;
  return true;
}

RequestBody RequestBody::read(const httplib::Request& request, const httplib::ContentReader& reader,
                              httplib::Response& response, const std::filesystem::path& spoolDirectory) {
  RequestBody body;
  bool tooLarge = false;
  bool notStored = false;
  const auto counted = [&](size_t length) {
    body.m_size += length;
    tooLarge = tooLarge || body.m_size > kMaxBytes;
    return !tooLarge;
  };
  bool complete = false;
  if (request.is_multipart_form_data()) {
    body.m_multipart = true;
    complete = reader(
        [&](const httplib::MultipartFormData& header) {
          if (body.m_parts.size() == kMaxParts) return false;
          FormPart part{header.name, header.filename, header.content_type, {}, 0, nullptr};
          if (part.isFile()) {
            part.file = SpooledFile::create(spoolDirectory);
            notStored = !part.file;
            if (notStored) return false;
          }
          body.m_parts.push_back(std::move(part));
          return true;
        },
        [&](const char* data, size_t length) {
          if (!counted(length) || body.m_parts.empty()) return false;
          FormPart& part = body.m_parts.back();
          const size_t keep = part.isFile() ? FormPart::kHeadBytes : FormPart::kMaxTextBytes;
          if (part.data.size() < keep) part.data.append(data, std::min(length, keep - part.data.size()));
          part.size += length;
          if (part.file && !part.file->append(data, length)) {
            notStored = true;
            return false;
          }
          return true;
        });
  } else {
    // Grown by doubling, a 19 MiB body would take 32 MiB and copy itself on the way; the declared length is known.
    const size_t declared = size_t(std::strtoull(request.get_header_value("Content-Length").c_str(), nullptr, 10));
    if (declared <= kMaxBytes) body.m_raw.reserve(declared);
    complete = reader([&](const char* data, size_t length) {
      if (!counted(length)) return false;
      body.m_raw.append(data, length);
      return true;
    });
  }
  // The library refuses a declared Content-Length above the limit by itself and marks the response with 413.
  if (response.status == 413) tooLarge = true;
  response.status = -1;
  if (tooLarge) {
    body.m_outcome = Outcome::TooLarge;
  } else if (notStored) {
    body.m_outcome = Outcome::NotStored;
  } else if (!complete) {
    body.m_outcome = Outcome::Unreadable;
  }
  if (body.m_outcome != Outcome::Read) {
    body.m_raw.clear();
    body.m_parts.clear();
  }
  return body;
}

RequestBody RequestBody::empty() {
  return RequestBody();
}

Json RequestBody::jsonObject() const {
  if (m_multipart) throw HttpError(400, "Request body must be a JSON object");
  if (m_raw.empty()) throw HttpError(400, "Request body is required");
  JsonText::Problem problem = JsonText::Problem::None;
  auto value = JsonText::parse(m_raw, &problem);
  if (problem == JsonText::Problem::TooDeep) {
    throw HttpError(400, "Request body is nested deeper than " + std::to_string(JsonText::kMaxDepth) + " levels");
  }
  if (!value) throw HttpError(400, "Request body is not valid JSON");
  if (!value->is_object()) throw HttpError(400, "Request body must be a JSON object");
  return std::move(*value);
}

std::map<std::string, std::string> RequestBody::formFields() const {
  // The library parses a form body only for a handler without a content reader, and bodies here are read through
  // one, so its parser is called from httplib::detail, which promises nothing between versions and has no public
  // counterpart. Moving to another cpp-httplib means checking that it still splits on '&' and '=' and decodes '+'
  // and %XX, then naming that version here.
  static_assert(std::string_view(CPPHTTPLIB_VERSION) == "0.11.4", "httplib::detail::parse_query_text is unchecked");
  httplib::Params params;
  httplib::detail::parse_query_text(m_raw, params);
  std::map<std::string, std::string> fields;
  for (const auto& [name, value] : params) fields.emplace(name, value);
  return fields;
}

std::string RequestBody::digest() const {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  // Each field with its length in front, so that no two different sequences of fields hash alike.
  const auto add = [&state](std::string_view field) {
    const unsigned long long length = field.size();
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&length), sizeof length);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(field.data()), field.size());
  };
  if (m_multipart) {
    for (const FormPart& part : m_parts) {
      add(part.name);
      add(part.filename);
      add(part.contentType);
      add(std::to_string(part.size));
      add(part.data);
    }
  } else {
    add(m_raw);
  }
  std::string hash(crypto_generichash_BYTES, '\0');
  crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), hash.size());
  return Base64Url::encode(hash);
}

}  // namespace vantrel::devservice
