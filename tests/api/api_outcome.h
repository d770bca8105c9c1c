#pragma once

#include "api/api_error.h"
#include "await_task.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vantrel::test {

// What a finished call gave its caller: the body, or the error's status and text.
struct ApiOutcome {
  std::optional<QString> body;
  int status = 0;  // of an ApiError; 0 for any other failure
  QString errorText;

  static ApiOutcome of(QCoro::Task<QString>& call) {
    ApiOutcome outcome;
    try {
      outcome.body = vantrel::test::awaitTask(call);
    } catch (const ApiError& error) {
      outcome.status = error.status();
      outcome.errorText = error.text();
    } catch (const std::exception& error) {
      outcome.errorText = QString::fromUtf8(error.what());
    }
    return outcome;
  }
};

}  // namespace vantrel::test
