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

}  // namespace

std::wstring RunKeyEntry::command() const {
  return L'"' + m_program + L"\" " + m_flag;
}

bool RunKeyEntry::isOn() const {
  std::wstring text;
  if (!readValue(text)) return false;
  const std::wstring ours = command();
  // Paths compare as Windows compares them, without regard to case.
  return CompareStringOrdinal(text.c_str(), int(text.size()), ours.c_str(), int(ours.size()), TRUE) == CSTR_EQUAL;
}

std::wstring RunKeyEntry::turnOn() const {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return systemText(status);
  const std::wstring data = command();
  status = RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          DWORD((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::wstring() : systemText(status);
}

std::wstring RunKeyEntry::turnOff() const {
  // Anything else under that name does not start this program: it stays as it is.
  if (!isOn()) return {};
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key);
  if (status != ERROR_SUCCESS) return systemText(status);
  status = RegDeleteValueW(key, kValueName);
  RegCloseKey(key);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? std::wstring() : systemText(status);
}

}  // namespace vantrel::win32
