#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>

namespace vantrel::test {

// Long enough for the slowest real wait a test makes (a local HTTP round trip on a loaded machine), short enough
// that a coroutine nobody resumes fails its program well before CTest's own limit kills it without a word.
inline constexpr std::chrono::milliseconds kAwaitDeadline{30000};

// Thrown by awaitTask when the task is still running at its deadline. The failure, with the task's name and the
// call site, is recorded against the running test function first; the exception then ends the test (QtTest 6.4
// ends the whole program on it), which is what we want: the task may still hold objects on the test's stack.
class AwaitTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

template <class T>
struct Settled {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  // Cleared when awaitTask gives up, so a task that ends later finds no loop to stop.
  QEventLoop* loop = nullptr;
};

template <>
struct Settled<void> {
  std::exception_ptr error;
  bool done = false;
  QEventLoop* loop = nullptr;
};

// Shared rather than on awaitTask's stack: after a time-out this coroutine stays suspended and may still be
// resumed by a task that finishes late.
template <class T>
QCoro::Task<> settle(QCoro::Task<T>* task, std::shared_ptr<Settled<T>> out) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await *task;
    } else {
      out->value = co_await *task;
    }
  } catch (...) {
    out->error = std::current_exception();
  }
  out->done = true;
  if (out->loop) out->loop->quit();
}

[[noreturn]] inline void failUnfinished(const char* what, std::chrono::milliseconds deadline, bool timedOut,
                                        const std::source_location& where) {
  std::string message = std::string("awaitTask: ") + (what ? what : "the task") +
                        (timedOut ? " did not finish within " + std::to_string(deadline.count()) + " ms"
                                  : " was left unfinished: its event loop was told to quit");
  message += std::string(" (awaited at ") + where.file_name() + ":" + std::to_string(where.line()) + ")";
  if (QTest::currentTestFunction()) QTest::qFail(message.c_str(), where.file_name(), int(where.line()));
  throw AwaitTimeout(message);
}

}  // namespace detail

// Runs the event loop until the task ends and gives its result, or throws its exception. (QCoro's own
// waitFor never returns when the task throws.) A task still running after `deadline` of real time fails the
// test, naming `what` and the call site, and throws AwaitTimeout.
template <class T>
T awaitTask(QCoro::Task<T>& task, const char* what = nullptr, std::chrono::milliseconds deadline = kAwaitDeadline,
            std::source_location where = std::source_location::current()) {
  auto settled = std::make_shared<detail::Settled<T>>();
  auto running = detail::settle(&task, settled);
  bool timedOut = false;
  if (!settled->done) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
      timedOut = true;
      loop.quit();
    });
    limit.start(deadline);
    settled->loop = &loop;
    loop.exec();
    settled->loop = nullptr;
  }
  if (!settled->done) detail::failUnfinished(what, deadline, timedOut, where);
  if (settled->error) std::rethrow_exception(settled->error);
  if constexpr (!std::is_void_v<T>) return std::move(*settled->value);
}

template <class T>
T awaitTask(QCoro::Task<T>&& task, const char* what = nullptr, std::chrono::milliseconds deadline = kAwaitDeadline,
            std::source_location where = std::source_location::current()) {
  return awaitTask(task, what, deadline, where);
}

}  // namespace vantrel::test
