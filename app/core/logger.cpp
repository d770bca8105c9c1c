#include "logger.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <map>

namespace vantrel {
namespace {

// Records may arrive from the storage worker as well as the UI thread.
QMutex& sinkMutex() {
  static QMutex mutex;
  return mutex;
}

std::map<int, Logger::Sink>& sinks() {
  static std::map<int, Logger::Sink> registered;
  return registered;
}

}  // namespace

QString LogRecord::text() const {
  QString line = tag.isEmpty() ? message : u'[' % tag % u"] " % message;
  if (!error.isEmpty() && !message.contains(error)) line += u' ' % error;
  if (!trace.isEmpty()) line += u'\n' % trace;
  return line;
}

int Logger::addSink(Sink sink) {
  static int nextId = 0;
  QMutexLocker lock(&sinkMutex());
  const int id = ++nextId;
  sinks().emplace(id, std::move(sink));
  return id;
}

void Logger::removeSink(int id) {
  QMutexLocker lock(&sinkMutex());
  sinks().erase(id);
}

void Logger::write(const LogRecord& record) {
  const QByteArray line = record.text().toUtf8();
  std::fprintf(stderr, "%s\n", line.constData());
  QMutexLocker lock(&sinkMutex());
  for (const auto& [id, sink] : sinks()) sink(record);
}

void log(const QString& tag, const QString& message) {
  Logger::write({tag, message, {}, {}});
}

void log(const QString& tag, const QString& message, const QString& error, const QString& trace) {
  Logger::write({tag, message, error, trace});
}

QString traceOf(const std::source_location& where) {
  return u"    at " % QString::fromUtf8(where.function_name()) % u" (" % QString::fromUtf8(where.file_name()) % u':' %
         QString::number(where.line()) % u')';
}

}  // namespace vantrel
