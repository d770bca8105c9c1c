#pragma once

#include <string>
#include <string_view>

namespace vantrel::win32 {

// The name a program goes by when its version resource gives none: the file name of its image without the
// directory (either separator) and without what follows the file name's last dot. "C:\tools\build.runner.exe"
// gives "build.runner", "tool" gives "tool", and an image named ".exe" gives an empty name.
std::wstring fallbackAppName(std::wstring_view imagePath);

// A version resource's text counts its terminating NUL and may be padded with more; none of them is part of the
// name. NULs inside the text stay.
std::wstring_view withoutTrailingNuls(std::wstring_view text);

}  // namespace vantrel::win32
