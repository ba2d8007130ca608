#pragma once
// The text forms of a .reg file: its encodings, its lines, names that compare without regard to
// letter case, key paths, quoted text and hex bytes. Internal to the registry stand-in.

#include <string>
#include <string_view>
#include <vector>

namespace platform::registry::detail {

/// The first line of a .reg file of version 5.00, and of the older ANSI form.
inline constexpr std::string_view kHeaderV5 = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kHeaderV4 = "REGEDIT4";

/// `s` without the blanks and TABs at its ends.
std::string_view trimmed(std::string_view s);

/// The text of a .reg file in UTF-8, whatever form it came in: UTF-16 with a byte-order mark
/// (little or big endian), UTF-16LE without one, UTF-8, or ANSI (REGEDIT4 and anything that is
/// not valid UTF-8). `broken` tells that UTF-16 text held a character that could not be decoded.
std::string decodeRegBytes(std::string_view bytes, bool& broken);

/// The lines of a text, after CR LF, LF or CR.
std::vector<std::string_view> splitLines(std::string_view text);

/// An ASCII letter in lower case; any other byte as it is.
char lowerAscii(char c);

/// A key or value name as names compare: without regard to (ASCII) letter case.
std::string folded(std::string_view s);

/// Whether `s` begins with `prefix`, letter case aside.
bool startsWithNoCase(std::string_view s, std::string_view prefix);

/// A key path with its names joined by one backslash ("a\\b\\" -> "a\b").
std::string normalizedPath(std::string_view path);

/// The value of a hex digit, -1 for any other character.
int hexDigit(char c);

/// Reads a quoted string at s[i] == '"' into `out`; `i` ends after the closing quote. False when
/// the quote is not closed.
bool readQuoted(std::string_view s, std::size_t& i, std::string& out);

/// Reads bytes of two hex digits between commas ("0a,ff"); false when they are not so.
bool readHexBytes(std::string_view s, std::string& out);

/// `s` in quotes, with a backslash before each quote and backslash in it.
std::string regQuoted(std::string_view s);

}  // namespace platform::registry::detail
