#include "journal.h"

#include "iso_time.h"
#include "json_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace vantrel::devservice {
namespace {

constexpr std::string_view kMask = "***";
// Larger JSON bodies are summarised by size only; text fields are cut after this many bytes.
constexpr size_t kMaxJsonBody = 64 * 1024;
constexpr size_t kMaxTextValue = 512;

// Members and fields whose values are credentials, wherever they appear.
bool isSecret(std::string_view name) {
  return name == "deviceCode" || name == "accessToken" || name == "refreshToken" || name == "formToken";
}

// httplib adds these to every request it reads; they are not what the client sent.
bool isAddedByLibrary(const std::string& lowerName) {
  return lowerName == "remote_addr" || lowerName == "remote_port" || lowerName == "local_addr" ||
         lowerName == "local_port";
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string maskedAuthorization(const std::string& value) {
  // A bearer without a token ("Bearer " arrives as "Bearer") holds no secret and is itself worth seeing: the app sends
  // it when it has no token.
  const auto space = value.find(' ');
  const std::string scheme = value.substr(0, space);
  const bool tokenPresent = space != std::string::npos && value.find_first_not_of(' ', space) != std::string::npos;
  if (lower(scheme) == "bearer") return tokenPresent ? scheme + " " + std::string(kMask) : value;
  return std::string(kMask);
}

void maskSecrets(Json& value) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (isSecret(key) && !member.is_null()) {
        member = kMask;
      } else {
        maskSecrets(member);
      }
    }
  } else if (value.is_array()) {
    for (Json& element : value) maskSecrets(element);
  }
}

// Text that may go into the journal as it is: valid UTF-8 (so the JSON stays valid), cut to a readable length.
Json textValue(const std::string& text) {
  size_t length = std::min(text.size(), kMaxTextValue);
  // Never cut inside a UTF-8 sequence: back up over continuation bytes.
  while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  const Json shown = text.substr(0, length) + (length < text.size() ? "…" : "");
  try {
    (void)shown.dump();
  } catch (const Json::exception&) {
    return Json{{"bytes", text.size()}};
  }
  return shown;
}

}  // namespace

Journal::Journal(const Clock& clock, const std::filesystem::path& file)
    : m_clock(clock), m_path(file), m_previousPath(file.parent_path() / (file.stem().string() + ".1.jsonl")) {
  m_nextSequence = sequenceAfterFiles();
  open();
}

long long Journal::sequenceAfterFiles() const {
  // The last line of the newer non-empty file; lines are far shorter than the tail read. Only plain files are read,
  // without following links or waiting on a pipe.
  constexpr off_t kTail = 1024 * 1024;
  for (const auto& path : {m_path, m_previousPath}) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info {};
    std::string tail;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      const off_t start = std::max<off_t>(0, info.st_size - kTail);
      tail.resize(size_t(info.st_size - start));
      const ssize_t got = ::pread(fd, tail.data(), tail.size(), start);
      tail.resize(got > 0 ? size_t(got) : 0);
    }
    ::close(fd);
    if (tail.empty()) continue;
    if (tail.back() != '\n') return 1;
    tail.pop_back();
    const auto lineStart = tail.rfind('\n');
    const auto last =
        JsonText::parse(std::string_view(tail).substr(lineStart == std::string::npos ? 0 : lineStart + 1));
    if (!last || !last->is_object()) return 1;
    const auto sequence = last->find("sequence");
    // A value no run of this service wrote: numbering starts again.
    if (sequence == last->end() || !sequence->is_number_integer() || sequence->get<long long>() < 1 ||
        sequence->get<long long>() > (1LL << 53)) {
      return 1;
    }
    return sequence->get<long long>() + 1;
  }
  return 1;
}

void Journal::open() {
  // Readable by this user only: it shows what the app sent, window titles included. No links followed, and no waiting
  // for a reader should a pipe stand in its place (the type check below then refuses it).
  const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat info {};
  const bool plain = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!plain || !(m_file = fdopen(fd, "a"))) {
    const std::string reason = fd >= 0 && !plain ? "not a plain file" : std::strerror(errno);
    if (fd >= 0) ::close(fd);
    std::fprintf(stderr, "vantrel_devservice: cannot write the journal %s: %s\n", m_path.c_str(), reason.c_str());
    return;
  }
  m_fileBytes = size_t(info.st_size);
}

void Journal::write(const std::string& line) {
  if (!m_file) return;
  // A file left over from a run that kept no limit is turned over at the first line; the limit holds from there on.
  if (m_fileBytes > 0 && m_fileBytes + line.size() > kMaxFileBytes) {
    std::fclose(m_file);
    m_file = nullptr;
    std::error_code error;
    std::filesystem::rename(m_path, m_previousPath, error);
    if (error) std::filesystem::remove(m_path, error);
    open();
    if (!m_file) return;
    m_fileBytes = 0;
  }
  std::fwrite(line.data(), 1, line.size(), m_file);
  std::fflush(m_file);
  m_fileBytes += line.size();
}

void Journal::forgetOldest() {
  m_entryBytes -= m_entries.front().bytes;
  m_entries.pop_front();
}

Journal::~Journal() {
  close();
}

Json Journal::maskedHeaders(const httplib::Headers& headers) {
  Json json = Json::object();
  for (const auto& [name, value] : headers) {
    const std::string key = lower(name);
    if (isAddedByLibrary(key)) continue;
    const Json shown = key == "authorization" ? Json(maskedAuthorization(value)) : textValue(value);
    if (json.contains(key) && json[key].is_string() && shown.is_string()) {
      json[key] = json[key].get<std::string>() + ", " + shown.get<std::string>();
    } else {
      json[key] = shown;
    }
  }
  return json;
}

Json Journal::bodySummary(const httplib::Request& request, const RequestBody& body) {
  switch (body.outcome()) {
    case RequestBody::Outcome::TooLarge:
      return Json{{"kind", "tooLarge"}, {"size", body.size()}};
    case RequestBody::Outcome::Unreadable:
      return Json{{"kind", "unreadable"}, {"size", body.size()}};
    case RequestBody::Outcome::NotStored:
      return Json{{"kind", "notStored"}, {"size", body.size()}};
    case RequestBody::Outcome::Read:
      break;
  }
  if (body.isMultipart()) {
    Json parts = Json::array();
    for (const FormPart& part : body.parts()) {
      Json summary{{"name", part.name}, {"size", part.size}};
      if (part.isFile()) {
        summary["filename"] = textValue(part.filename);
        summary["contentType"] = textValue(part.contentType);
      } else {
        summary["value"] = isSecret(part.name) ? Json(kMask) : textValue(part.data);
      }
      parts.push_back(std::move(summary));
    }
    return Json{{"kind", "multipart"}, {"size", body.size()}, {"parts", std::move(parts)}};
  }
  if (body.raw().empty()) return Json{{"kind", "none"}};
  // The endpoints read JSON whatever the declared type, so the journal does too: a JSON body is shown (masked) as
  // JSON even when it came labelled as a form.
  if (body.raw().size() <= kMaxJsonBody) {
    if (auto parsed = JsonText::parse(body.raw())) {
      maskSecrets(*parsed);
      return Json{{"kind", "json"}, {"size", body.size()}, {"json", std::move(*parsed)}};
    }
  }
  const std::string contentType = lower(request.get_header_value("Content-Type"));
  if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0 && body.raw().size() <= kMaxJsonBody) {
    Json fields = Json::object();
    for (const auto& [name, value] : body.formFields()) fields[name] = textValue(value);
    maskSecrets(fields);
    return Json{{"kind", "form"}, {"size", body.size()}, {"fields", std::move(fields)}};
  }
  return Json{{"kind", "bytes"}, {"size", body.size()}};
}

long long Journal::begin(const httplib::Request& request, const RequestBody& body, std::optional<std::string> tokenId) {
  Json entry{{"sequence", 0},
             {"receivedAt", IsoTime::format(m_clock.now())},
             {"method", request.method},
             {"path", textValue(request.path)},
             {"query", Json::object()},
             {"headers", maskedHeaders(request.headers)},
             {"tokenId", tokenId ? Json(*tokenId) : Json()},
             {"body", bodySummary(request, body)},
             {"status", nullptr},
             {"dropped", false}};
  for (const auto& [name, value] : request.params) entry["query"][name] = textValue(value);
  std::lock_guard lock(m_mutex);
  const long long sequence = m_nextSequence++;
  entry["sequence"] = sequence;
  m_entries.push_back(Entry{std::move(entry), 0});
  if (m_entries.size() > kMaxEntries) forgetOldest();
  return sequence;
}

void Journal::finish(long long sequence, int status, bool dropped) {
  std::lock_guard lock(m_mutex);
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
    if (it->json["sequence"] != sequence) continue;
    it->json["status"] = dropped ? Json() : Json(status);
    it->json["dropped"] = dropped;
    const std::string line = it->json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    it->bytes = line.size();
    m_entryBytes += line.size();
    write(line);
    // The newest entry stays even when it alone is over the limit.
    while (m_entryBytes > kMaxMemoryBytes && m_entries.size() > 1) forgetOldest();
    return;
  }
}

Json Journal::entries(const std::optional<std::string>& path) const {
  std::lock_guard lock(m_mutex);
  Json list = Json::array();
  for (const Entry& entry : m_entries) {
    if (!path || entry.json["path"] == *path) list.push_back(entry.json);
  }
  return list;
}

void Journal::clear() {
  std::lock_guard lock(m_mutex);
  m_entries.clear();
  m_entryBytes = 0;
}

void Journal::close() {
  std::lock_guard lock(m_mutex);
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

}  // namespace vantrel::devservice
