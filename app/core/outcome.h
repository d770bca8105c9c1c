#pragma once

#include "error_reporting.h"
#include "logger.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

namespace vantrel {

// Why a step failed: the exception's text and where the step was awaited.
class StepFailure {
 public:
  StepFailure() = default;
  StepFailure(std::exception_ptr error, QString text, QString trace)
      : m_error(std::move(error)), m_text(std::move(text)), m_trace(std::move(trace)) {}

  bool failed() const { return m_error != nullptr; }
  // The exception's what(); empty after a success.
  const QString& error() const { return m_text; }
  // Where the failed step was awaited, as log lines show an origin.
  const QString& trace() const { return m_trace; }
  // A copy of the failure when it is an E: for the few callers that decide by its kind.
  template <class E>
  std::optional<E> errorAs() const {
    if (!m_error) return std::nullopt;
    try {
      std::rethrow_exception(m_error);
    } catch (const E& error) {
      return error;
    } catch (...) {
      return std::nullopt;
    }
  }

 private:
  std::exception_ptr m_error;
  QString m_text;
  QString m_trace;
};

// How a step that may fail ended: its value, or its failure.
//
// C++ cannot co_await inside a catch block, and a failed step is usually followed by more awaits (a log
// line, a report, the next round). Awaiting the step through attempt() keeps such a flow straight:
//
//   const auto envelope = co_await attempt(m_service.pollDesktopSignIn(deviceCode));
//   if (!envelope) log(kTag, u"Poll error: " % envelope.error());
template <class T>
class Outcome : public StepFailure {
 public:
  explicit Outcome(T value) : m_value(std::move(value)) {}
  explicit Outcome(StepFailure failure) : StepFailure(std::move(failure)) {}

  explicit operator bool() const { return m_value.has_value(); }
  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  T* operator->() { return &*m_value; }
  const T* operator->() const { return &*m_value; }

 private:
  std::optional<T> m_value;
};

template <>
class Outcome<void> : public StepFailure {
 public:
  Outcome() = default;
  explicit Outcome(StepFailure failure) : StepFailure(std::move(failure)) {}

  explicit operator bool() const { return !failed(); }
};

// Awaits the task and catches whatever it throws into the outcome. `where` defaults to the caller's line.
template <class T>
QCoro::Task<Outcome<T>> attempt(QCoro::Task<T> task, std::source_location where = std::source_location::current()) {
  StepFailure failure;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return Outcome<void>();
    } else {
      co_return Outcome<T>(co_await std::move(task));
    }
  } catch (...) {
    failure = StepFailure(std::current_exception(), currentErrorText(), traceOf(where));
  }
  co_return Outcome<T>(std::move(failure));
}

}  // namespace vantrel
