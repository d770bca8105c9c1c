#include "utf_text.h"

#include <windows.h>

namespace vantrel::win32 {
namespace {

std::string utf8(std::wstring_view text, DWORD flags) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, flags, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string converted(size, '\0');
  WideCharToMultiByte(CP_UTF8, flags, text.data(), int(text.size()), converted.data(), size, nullptr, nullptr);
  return converted;
}

}  // namespace

std::string toUtf8(std::wstring_view text) {
  return utf8(text, 0);
}

std::string toUtf8OrEmpty(std::wstring_view text) {
  return utf8(text, WC_ERR_INVALID_CHARS);
}

std::wstring toUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring converted(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), converted.data(), size);
  return converted;
}

}  // namespace vantrel::win32
