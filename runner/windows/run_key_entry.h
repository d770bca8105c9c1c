#pragma once

#include <cstddef>
#include <string>

namespace vantrel::win32 {

// The app's value under the user's Run key, which Windows reads at sign-in: "Vantrel" in
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run, a REG_SZ holding the program's quoted path and a flag.
//
// Only a value of that name and type that starts this very program counts as on. One that starts another program (a
// copy installed elsewhere), or of another type, or too large to be ours, is read as off, and turning off leaves it
// as it is; turning on replaces it.
//
// Task Manager's Startup tab switches a Run value off without touching it, by a mark under kApprovedKey of the same
// name; Windows then skips the value at sign-in. A marked value reads as off, and turning on takes the mark away, so
// that the app's switch says what Windows will do. Turning off leaves the mark: it is the user's.
class RunKeyEntry {
 public:
  static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  static constexpr wchar_t kApprovedKey[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
  static constexpr wchar_t kValueName[] = L"Vantrel";
  // The mark's size as Windows writes it: flags, then when they were set (a FILETIME).
  static constexpr std::size_t kApprovedBytes = 12;
  // Past this, a value is not one the app wrote, and is not read.
  static constexpr std::size_t kMaxBytes = 64 * 1024;

  // `program`: the full path Windows is to start; `flag`: what follows it, telling the program it came at sign-in.
  RunKeyEntry(std::wstring program, std::wstring flag) : m_program(std::move(program)), m_flag(std::move(flag)) {}

  // What the value holds when on: the path in quotes (Windows paths hold no quote), then the flag.
  std::wstring command() const;

  bool isOn() const;
  // Each returns why it failed, in the system's words; empty when done.
  std::wstring turnOn() const;
  std::wstring turnOff() const;

 private:
  bool startsThisProgram() const;

  std::wstring m_program;
  std::wstring m_flag;
};

}  // namespace vantrel::win32
