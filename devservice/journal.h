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
//
// A service left running takes requests for days, so neither copy grows without end: the file is turned over to
// journal.1.jsonl (replacing the one before) when it would pass kMaxFileBytes, and the entries kept for the control API
// are the newest kMaxEntries within kMaxMemoryBytes.
class Journal {
 public:
  static constexpr size_t kMaxEntries = 10000;
  static constexpr size_t kMaxMemoryBytes = 32 * 1024 * 1024;
  static constexpr size_t kMaxFileBytes = 8 * 1024 * 1024;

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
  struct Entry {
    Json json;
    size_t bytes = 0;  // of its line, once finished
  };

  void open();
  // The sequence after the last one in the files, so that a restart does not number its entries from 1 again.
  long long sequenceAfterFiles() const;
  void write(const std::string& line);
  void forgetOldest();

  const Clock& m_clock;
  const std::filesystem::path m_path;
  const std::filesystem::path m_previousPath;
  mutable std::mutex m_mutex;
  std::deque<Entry> m_entries;
  size_t m_entryBytes = 0;
  long long m_nextSequence = 1;
  std::FILE* m_file = nullptr;
  size_t m_fileBytes = 0;
};

}  // namespace vantrel::devservice
