#pragma once

#include "desktop/login_start.h"

#include <QList>
#include <QString>

#include <stdexcept>

namespace vantrel::test {

// Start at sign-in as a flag in memory. Every write asked for is kept, in order; with `refusal` set a write fails with
// it and the flag stays as it was:
//
//   loginStart.refusal = "The autostart folder is read-only.";
class RecordingLoginStart final : public LoginStart {
 public:
  bool on = false;
  QString refusal;
  QList<bool> writes;

  bool isOn() const override { return on; }
  QCoro::Task<> setOn(bool value) override {
    writes.append(value);
    if (!refusal.isEmpty()) throw std::runtime_error(refusal.toStdString());
    on = value;
    co_return;
  }
};

}  // namespace vantrel::test
