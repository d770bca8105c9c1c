#include "run_key_entry.h"

#include <windows.h>

#include <vector>

namespace vantrel::win32 {
namespace {

std::wstring systemText(LSTATUS status) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, DWORD(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length && text ? std::wstring(text, length) : L"error " + std::to_wstring(status);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return message;
}

// The value's text when it is a REG_SZ of at most kMaxBytes; nothing for any other.
bool readValue(std::wstring& text) {
  DWORD size = 0;
  const DWORD flags = RRF_RT_REG_SZ | RRF_NOEXPAND;
  if (RegGetValueW(HKEY_CURRENT_USER, RunKeyEntry::kKey, RunKeyEntry::kValueName, flags, nullptr, nullptr, &size) !=
          ERROR_SUCCESS ||
      size > RunKeyEntry::kMaxBytes) {
    return false;
  }
  // Room for the terminating null the call adds to a value stored without one.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = DWORD(buffer.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, RunKeyEntry::kKey, RunKeyEntry::kValueName, flags, nullptr, buffer.data(),
                   &got) != ERROR_SUCCESS) {
    return false;
  }
  text.assign(buffer.data());
  return true;
}

// Task Manager's mark on the value: switched off when a REG_BINARY of the size it writes has its first bit set.
// Windows starts the value when there is no mark or one of any other form, and so this reads those as not switched
// off; a value past that size is not read at all.
bool switchedOffByUser() {
  BYTE mark[RunKeyEntry::kApprovedBytes] = {};
  DWORD size = sizeof(mark);
  if (RegGetValueW(HKEY_CURRENT_USER, RunKeyEntry::kApprovedKey, RunKeyEntry::kValueName, RRF_RT_REG_BINARY, nullptr,
                   mark, &size) != ERROR_SUCCESS) {
    return false;
  }
  return size == sizeof(mark) && (mark[0] & 1) != 0;
}

// Our name's value under `keyPath` gone; one already gone is no failure.
std::wstring removeValue(const wchar_t* keyPath) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_SET_VALUE, &key);
  if (status != ERROR_SUCCESS) return systemText(status);
  status = RegDeleteValueW(key, RunKeyEntry::kValueName);
  RegCloseKey(key);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? std::wstring() : systemText(status);
}

}  // namespace

std::wstring RunKeyEntry::command() const {
  return L'"' + m_program + L"\" " + m_flag;
}

bool RunKeyEntry::isOn() const {
  return startsThisProgram() && !switchedOffByUser();
}

std::wstring RunKeyEntry::turnOn() const {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return systemText(status);
  const std::wstring data = command();
  status = RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          DWORD((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return systemText(status);
  // Only the mark that switches it off goes: any other is Windows' own and starts the value anyway.
  return switchedOffByUser() ? removeValue(kApprovedKey) : std::wstring();
}

std::wstring RunKeyEntry::turnOff() const {
  // Anything else under that name does not start this program: it stays as it is.
  return startsThisProgram() ? removeValue(kKey) : std::wstring();
}

bool RunKeyEntry::startsThisProgram() const {
  std::wstring text;
  if (!readValue(text)) return false;
  const std::wstring ours = command();
  // Paths compare as Windows compares them, without regard to case.
  return CompareStringOrdinal(text.c_str(), int(text.size()), ours.c_str(), int(ours.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace vantrel::win32
