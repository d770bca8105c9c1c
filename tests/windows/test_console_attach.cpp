#include "console_attach.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace vantrel::win32 {
namespace {

// Runs the windowed probe and returns its exit code: 10 × the outcome, + 1 when it ended up with a console.
DWORD runProbe(const wchar_t* arguments, DWORD creationFlags) {
  std::wstring commandLine = L"\"" CONSOLE_PROBE L"\" " + std::wstring(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(CONSOLE_PROBE, commandLine.data(), nullptr, nullptr, FALSE, creationFlags, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "cannot start the probe: " << GetLastError();
    return 0;
  }
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

constexpr DWORD kNoConsole = DWORD(ConsoleAttach::Outcome::None) * 10;

// Started from a command prompt, it writes to the prompt's console and makes no second one. (Wine already hands
// a windowed child its parent's console, where Windows leaves the attaching to the program, so only the end state
// is the same on both.)
TEST(ConsoleAttach, StartedFromAConsoleUsesItAndMakesNone) {
  const DWORD code = runProbe(L"--hosted", DETACHED_PROCESS);
  EXPECT_EQ(code % 10, 1u) << "no console";
  EXPECT_NE(code / 10, DWORD(ConsoleAttach::Outcome::Allocated));
}

// As from the Start menu: no console to attach to and no debugger, so no console window appears at all.
TEST(ConsoleAttach, StartedWithoutAConsoleHasNone) {
  EXPECT_EQ(runProbe(L"--orphaned", DETACHED_PROCESS), kNoConsole);
}

}  // namespace
}  // namespace vantrel::win32
