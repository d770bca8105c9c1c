#include "app_name.h"

namespace vantrel::win32 {

std::wstring fallbackAppName(std::wstring_view imagePath) {
  std::wstring_view name = imagePath;
  if (const auto separator = name.find_last_of(L"\\/"); separator != std::wstring_view::npos) {
    name.remove_prefix(separator + 1);
  }
  if (const auto dot = name.rfind(L'.'); dot != std::wstring_view::npos) name = name.substr(0, dot);
  return std::wstring(name);
}

std::wstring_view withoutTrailingNuls(std::wstring_view text) {
  const auto last = text.find_last_not_of(L'\0');
  return last == std::wstring_view::npos ? std::wstring_view() : text.substr(0, last + 1);
}

}  // namespace vantrel::win32
