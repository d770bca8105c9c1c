#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace vantrel::test {
namespace detail {

template <class T>
struct Settled {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
};

template <>
struct Settled<void> {
  std::exception_ptr error;
  bool done = false;
};

template <class T>
QCoro::Task<> settle(QCoro::Task<T>* task, Settled<T>* out, QEventLoop* loop) {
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
  loop->quit();
}

}  // namespace detail

// Runs the event loop until the task ends and gives its result, or throws its exception. (QCoro's own
// waitFor never returns when the task throws.)
template <class T>
T awaitTask(QCoro::Task<T>& task) {
  QEventLoop loop;
  detail::Settled<T> settled;
  auto running = detail::settle(&task, &settled, &loop);
  if (!settled.done) loop.exec();
  if (settled.error) std::rethrow_exception(settled.error);
  if constexpr (!std::is_void_v<T>) return std::move(*settled.value);
}

template <class T>
T awaitTask(QCoro::Task<T>&& task) {
  return awaitTask(task);
}

}  // namespace vantrel::test
