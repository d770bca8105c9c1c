#pragma once

#include <QString>

#include <functional>
#include <source_location>

namespace vantrel {

// One diagnostic record: a message, the component's tag (often empty in the HTTP layer) and, where
// a failure is logged, its error text and origin.
struct LogRecord {
  QString tag;
  QString message;
  QString error;
  QString trace;

  // The record as one human-readable text, as it is written to the diagnostic log.
  QString text() const;
};

// Routes records to stderr (the session journal keeps it) and to any sinks tests install.
// Callers mask secrets while building the message; the logger writes what it is given.
class Logger {
 public:
  using Sink = std::function<void(const LogRecord&)>;

  static int addSink(Sink sink);
  static void removeSink(int id);
  static void write(const LogRecord& record);
};

void log(const QString& tag, const QString& message);
void log(const QString& tag, const QString& message, const QString& error, const QString& trace);

// The origin of a failure, written where a stack trace would be on platforms that have one.
QString traceOf(const std::source_location& where = std::source_location::current());

}  // namespace vantrel
