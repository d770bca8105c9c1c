#include "log_capture.h"

namespace vantrel::test {

LogCapture::LogCapture()
    : m_sinkId(Logger::addSink([this](const LogRecord& record) { m_records.push_back(record); })) {}

LogCapture::~LogCapture() {
  Logger::removeSink(m_sinkId);
}

QStringList LogCapture::lines() const {
  QStringList all;
  for (const auto& record : m_records) all << record.text();
  return all;
}

int LogCapture::count(const QString& messagePrefix) const {
  return int(std::count_if(m_records.begin(), m_records.end(),
                           [&](const LogRecord& record) { return record.message.startsWith(messagePrefix); }));
}

bool LogCapture::mentions(const QString& fragment) const {
  return std::any_of(m_records.begin(), m_records.end(),
                     [&](const LogRecord& record) { return record.text().contains(fragment); });
}

}  // namespace vantrel::test
