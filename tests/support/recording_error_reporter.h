#pragma once

#include "core/error_reporting.h"

#include <QStringList>

namespace vantrel::test {

// Installs itself as the app's error reporter for its lifetime and keeps what it was given.
class RecordingErrorReporter final : public ErrorReporter {
 public:
  RecordingErrorReporter() { installErrorReporter(this); }
  ~RecordingErrorReporter() override { installErrorReporter(nullptr); }

  QCoro::Task<> report(QString error, QString trace) override {
    errors << error;
    traces << trace;
    co_return;
  }

  QStringList errors;
  QStringList traces;
};

}  // namespace vantrel::test
