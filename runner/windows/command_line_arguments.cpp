#include "command_line_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string_view>

namespace vantrel::win32 {
namespace {

// Empty for text that is not valid UTF-16: the converter is told to refuse rather than substitute.
std::string toUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string converted(size, '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), int(text.size()), converted.data(), size, nullptr,
                      nullptr);
  return converted;
}

}  // namespace

std::vector<std::string> entrypointArguments(const wchar_t* commandLine) {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> split(CommandLineToArgvW(commandLine, &count), &LocalFree);
  if (!split) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(toUtf8(split.get()[i]));
  return arguments;
}

}  // namespace vantrel::win32
