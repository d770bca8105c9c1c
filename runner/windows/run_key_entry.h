#pragma once

#include <cstddef>
#include <string>

namespace vantrel::win32 {

// The app's value under the user's Run key, which Windows reads at sign-in: "Vantrel" in
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run, a REG_SZ holding the program's quoted path and --autostart.
//
// Only a value of that name and type that starts this very program counts as on. One that starts another program (a
// copy installed elsewhere), or of another type, or too large to be ours, is read as off, and turning off leaves it
// as it is; turning on replaces it.
class RunKeyEntry {
 public:
  static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  static constexpr wchar_t kValueName[] = L"Vantrel";
  static constexpr wchar_t kFlag[] = L"--autostart";
  // Past this, a value is not one the app wrote, and is not read.
  static constexpr std::size_t kMaxBytes = 64 * 1024;

  // `program`: the full path Windows is to start.
  explicit RunKeyEntry(std::wstring program) : m_program(std::move(program)) {}

  // What the value holds when on: the path in quotes (Windows paths hold no quote), then the flag.
  std::wstring command() const;

  bool isOn() const;
  // Each returns why it failed, in the system's words; empty when done.
  std::wstring turnOn() const;
  std::wstring turnOff() const;

 private:
  std::wstring m_program;
};

}  // namespace vantrel::win32
