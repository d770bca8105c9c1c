#pragma once

#include "clock.h"
#include "json.h"
#include "request_body.h"

#include <httplib.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace vantrel::devservice {

// What the service received, so that a test can assert what the app sent and a person can read it afterwards
// (<data dir>/journal.jsonl). Secrets never enter it: the bearer token and the members that carry codes or tokens are
// masked; "tokenId" tells which issued token a request carried.
class Journal {
 public:
  static constexpr size_t kMaxEntries = 10000;

  Journal(const Clock& clock, const std::filesystem::path& file);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Records the request as it arrived and returns its sequence number.
  long long begin(const httplib::Request& request, const RequestBody& body, std::optional<std::string> tokenId);
  // Completes the entry with the answer's status, or marks it dropped; the line goes to the file then.
  void finish(long long sequence, int status, bool dropped = false);

  // Entries in arrival order, optionally only those for one path.
  Json entries(const std::optional<std::string>& path) const;
  void clear();
  void close();

  static Json maskedHeaders(const httplib::Headers& headers);
  static Json bodySummary(const httplib::Request& request, const RequestBody& body);

 private:
  const Clock& m_clock;
  mutable std::mutex m_mutex;
  std::deque<Json> m_entries;
  long long m_nextSequence = 1;
  std::FILE* m_file = nullptr;
};

}  // namespace vantrel::devservice
