#pragma once

#include <QByteArray>
#include <QCoroTask>

namespace vantrel {

// The desktop's keychain (the Secret Service on Linux): one secret of this data folder, kept under the user's
// login rather than in a file that a copy of the folder would carry along.
//
// Every call answers within a bounded time: a keychain that is late, locked or absent gives NoAnswer or false,
// never a wait without end.
class Keychain {
 public:
  enum class Answer { Found, NotFound, NoAnswer };
  struct Entry {
    Answer answer = Answer::NoAnswer;
    QByteArray secret = {};
  };

  virtual ~Keychain() = default;

  virtual QCoro::Task<Entry> read() = 0;
  // True once the keychain holds `secret`.
  virtual QCoro::Task<bool> write(QByteArray secret) = 0;
  // True once the keychain holds no secret here (also when it held none).
  virtual QCoro::Task<bool> remove() = 0;
};

}  // namespace vantrel
