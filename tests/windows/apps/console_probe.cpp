// A windowed program (no console of its own) that attaches its output as the Vantrel program does at start.
//   console_probe              exits with 10 × the outcome + 1 when it then has a console (0 without)
//   console_probe --orphaned   started without a console, runs a plain console_probe and exits with its code
//   console_probe --hosted     gets a console of its own, as a command prompt has, then does the same
#include "console_attach.h"

#include <windows.h>

#include <string>

namespace {

DWORD runSelf() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 99;
  }
  WaitForSingleObject(process.hProcess, 30000);
  DWORD code = 98;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  const std::wstring mode = commandLine;
  if (mode == L"--orphaned") return int(runSelf());
  if (mode == L"--hosted") return AllocConsole() ? int(runSelf()) : 97;
  const auto outcome = vantrel::win32::ConsoleAttach::attach();
  return int(outcome) * 10 + (GetConsoleWindow() ? 1 : 0);
}
