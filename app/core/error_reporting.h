#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>

namespace vantrel {

// Receives the errors the app reports; the shell installs the real client at start.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual QCoro::Task<> report(QString error, QString trace) = 0;
};

// Hands one error to the installed reporter. Never fails: the reporter's own failures are
// swallowed, and without a reporter the call does nothing.
QCoro::Task<> reportError(QString error, QString trace);

void installErrorReporter(ErrorReporter* reporter);

// Starts a task without waiting for it. An exception that escapes it is logged with the tag and
// reported, never lost.
void startDetached(QCoro::Task<> task, QString tag);

// The text of the exception currently being handled (inside a catch block).
QString currentErrorText();

}  // namespace vantrel
