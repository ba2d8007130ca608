#include "platform/RegistryText.h"

#include <algorithm>

#include "platform/AnsiText.h"
#include "platform/Unicode.h"

namespace platform::registry::detail {

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The text of a .reg file in UTF-8, whatever form it came in: UTF-16 with a byte-order mark
// (little or big endian), UTF-16LE without one, UTF-8, or ANSI (REGEDIT4 and anything that is
// not valid UTF-8). `broken` tells that UTF-16 text held a character that could not be decoded.
std::string decodeRegBytes(std::string_view bytes, bool& broken) {
  broken = false;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return utf16ToUtf8(bytes.substr(2), false, broken);
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return utf16ToUtf8(bytes.substr(2), true, broken);
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    const auto rest = bytes.substr(3);
    return isValidUtf8(rest) ? std::string(rest) : ansiToUtf8(rest);
  }
  if (bytes.size() >= 4 && bytes[0] != '\0' && bytes[1] == '\0' && bytes[2] != '\0' && bytes[3] == '\0')
    return utf16ToUtf8(bytes, false, broken);
  const auto firstLine = trimmed(bytes.substr(0, bytes.find_first_of("\r\n")));
  if (firstLine == kHeaderV4 || !isValidUtf8(bytes)) return ansiToUtf8(bytes);
  return std::string(bytes);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Key and value names compare without regard to (ASCII) letter case.
std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lowerAscii(s[i]) != lowerAscii(prefix[i])) return false;
  return true;
}

// "a\\b\\\\c\\" -> "a\\b\\c": names joined by one backslash.
std::string normalizedPath(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted string at s[i] == '"'; i ends after the closing quote. False when unclosed.
bool readQuoted(std::string_view s, std::size_t& i, std::string& out) {
  ++i;
  while (i < s.size()) {
    const auto stop = s.find_first_of("\"\\", i);
    if (stop == std::string_view::npos) break;
    out.append(s.substr(i, stop - i));
    i = stop;
    if (s[i] == '"') {
      ++i;
      return true;
    }
    if (i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out += s[i + 1];
      i += 2;
    } else {
      out += '\\';
      ++i;
    }
  }
  out.append(s.substr(std::min(i, s.size())));
  i = s.size();
  return false;
}

bool readHexBytes(std::string_view s, std::string& out) {
  std::size_t start = 0;
  while (start <= s.size()) {
    auto end = s.find(',', start);
    const bool last = end == std::string_view::npos;
    if (last) end = s.size();
    const auto token = trimmed(s.substr(start, end - start));
    if (token.empty()) {
      if (!last) return false;  // ",," or a leading comma
    } else {
      if (token.size() > 2) return false;
      int value = 0;
      for (char c : token) {
        const int d = hexDigit(c);
        if (d < 0) return false;
        value = value * 16 + d;
      }
      out += static_cast<char>(value);
    }
    if (last) break;
    start = end + 1;
  }
  return true;
}

std::string regQuoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const auto stop = std::min(s.find_first_of("\"\\", i), s.size());
    out.append(s.substr(i, stop - i));
    if (stop == s.size()) break;
    out += '\\';
    out += s[stop];
    i = stop + 1;
  }
  out += '"';
  return out;
}

}  // namespace platform::registry::detail
