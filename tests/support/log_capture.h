#pragma once

#include "core/logger.h"

#include <QStringList>

#include <vector>

namespace vantrel::test {

// Collects every log record written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& records() const { return m_records; }
  // Each record's full text (message, error and trace).
  QStringList lines() const;
  // Records whose message starts with the prefix.
  int count(const QString& messagePrefix) const;
  bool contains(const QString& messagePrefix) const { return count(messagePrefix) > 0; }
  // Whether any record's text contains the fragment anywhere.
  bool mentions(const QString& fragment) const;
  void clear() { m_records.clear(); }

 private:
  int m_sinkId;
  std::vector<LogRecord> m_records;
};

}  // namespace vantrel::test
