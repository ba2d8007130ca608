#pragma once
// The plug-in's text files are Windows-1252 on disk and UTF-8 in memory.

#include <string>
#include <string_view>

namespace platform {

/// Windows-1252 bytes to UTF-8. The five bytes that Windows-1252 leaves undefined
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls U+0081... so that they survive.
std::string ansiToUtf8(std::string_view ansi);

/// UTF-8 to Windows-1252: the inverse of ansiToUtf8 for every byte it produces; a character
/// Windows-1252 lacks, or a malformed UTF-8 sequence, becomes "?".
std::string utf8ToAnsi(std::string_view utf8);

}  // namespace platform
