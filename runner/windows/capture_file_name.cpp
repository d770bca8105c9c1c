#include "capture_file_name.h"

namespace vantrel::win32 {

std::wstring CaptureFileName(std::wstring base, int index) {
  const std::wstring suffix = L"_mon" + std::to_wstring(index);
  const std::size_t dot = base.rfind(L'.');
  const std::size_t separator = base.find_last_of(L"\\/");
  if (dot == std::wstring::npos || (separator != std::wstring::npos && separator >= dot))
    return base + suffix + L".png";
  base.insert(dot, suffix);
  return base;
}

}  // namespace vantrel::win32
