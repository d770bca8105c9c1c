#pragma once

#include <string>
#include <vector>

namespace vantrel::win32 {

// The arguments the app is started with, from the process's UTF-16 command line split by the system's rules: the
// first (the program's own path) is dropped and each other one is converted to UTF-8. An argument that is not
// valid UTF-16 (an unpaired surrogate) becomes an empty string rather than a guess at what was meant; a command
// line that cannot be split gives no arguments.
std::vector<std::string> entrypointArguments(const wchar_t* commandLine);

}  // namespace vantrel::win32
