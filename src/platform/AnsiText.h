#pragma once
// The plug-in's text files are Windows-1252 on disk and UTF-8 in memory; a file whose text
// Windows-1252 cannot hold is UTF-8 behind a byte-order mark.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

/// Windows-1252 bytes to UTF-8. The five bytes that Windows-1252 leaves undefined
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls U+0081... so that they survive.
std::string ansiToUtf8(std::string_view ansi);

/// UTF-8 to Windows-1252: the inverse of ansiToUtf8 for every byte it produces; a character
/// Windows-1252 lacks, or a malformed UTF-8 sequence, becomes "?".
std::string utf8ToAnsi(std::string_view utf8);

/// Text meant as UTF-8 made valid UTF-8: each byte that begins no valid sequence is read as
/// Windows-1252 (a UTF-8 file that an ANSI editor added to), valid text is returned as it is.
std::string utf8WithAnsiStrays(std::string_view text);

/// The UTF-8 byte-order mark that opens a text file written in UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

/// The bytes of a whole text file: Windows-1252 when it holds every character (so such a file is
/// byte for byte what it always was), else the UTF-8 byte-order mark and the text unchanged. Text
/// that is no valid UTF-8 (a file name's raw bytes) also goes the second way, keeping its bytes.
std::string encodeTextFile(std::string_view utf8);

/// The text of a whole text file in UTF-8: after a UTF-8 byte-order mark the bytes as they are
/// (the mark dropped), otherwise Windows-1252 converted. The inverse of encodeTextFile.
std::string decodeTextFile(std::string_view bytes);

/// True when the bytes open with the UTF-8 byte-order mark.
bool startsWithUtf8Bom(std::string_view bytes);

/// True when a byte is above 127: Windows-1252 text that ansiToUtf8 changes. Eight bytes at a time.
inline bool holdsHighBytes(std::string_view text) noexcept {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    any |= w;
  }
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & kHighBits) != 0;
}

}  // namespace platform
