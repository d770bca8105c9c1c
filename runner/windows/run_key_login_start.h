#pragma once

#include "desktop/login_start.h"
#include "run_key_entry.h"

namespace vantrel {

// Start at sign-in through the user's Run key, for this program's own path.
class RunKeyLoginStart final : public LoginStart {
 public:
  RunKeyLoginStart();

  bool isOn() const override { return m_entry.isOn(); }
  // The registry answers at once: nothing waits for a disk.
  QCoro::Task<> setOn(bool on) override;

 private:
  win32::RunKeyEntry m_entry;
};

}  // namespace vantrel
