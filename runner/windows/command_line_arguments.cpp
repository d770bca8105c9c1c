#include "command_line_arguments.h"

#include "utf_text.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>

namespace vantrel::win32 {

std::vector<std::string> entrypointArguments(const wchar_t* commandLine) {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> split(CommandLineToArgvW(commandLine, &count), &LocalFree);
  if (!split) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(toUtf8OrEmpty(split.get()[i]));
  return arguments;
}

}  // namespace vantrel::win32
