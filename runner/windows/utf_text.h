#pragma once

#include <string>
#include <string_view>

namespace vantrel::win32 {

// Text between Windows' UTF-16 and the UTF-8 that crosses the channels.

// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::wstring_view text);
// Empty for text that is not valid UTF-16: for where a guess at what was meant would do harm.
std::string toUtf8OrEmpty(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring toUtf16(std::string_view text);

}  // namespace vantrel::win32
