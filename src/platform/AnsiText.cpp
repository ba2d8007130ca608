#include "platform/AnsiText.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/Unicode.h"

namespace platform {
namespace {

// Code points of the bytes 0x80..0x9F; the five bytes Windows-1252 leaves undefined keep
// their C1 control code point so that they survive a round trip.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

char32_t codePointOf(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char32_t>(b);
}

constexpr char kNoByte = '?';

/// The byte of a code point; false when Windows-1252 has none.
bool byteOf(char32_t cp, char& byte) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    byte = static_cast<char>(cp);
    return true;
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

/// The UTF-8 form of every byte 0x80..0xFF: length, then up to three bytes.
struct HighByteTable {
  std::array<std::array<char, 4>, 128> entries{};
  HighByteTable() {
    for (int b = 0x80; b <= 0xFF; ++b) {
      std::string u;
      appendUtf8(u, codePointOf(static_cast<unsigned char>(b)));
      auto& e = entries[static_cast<std::size_t>(b - 0x80)];
      e[0] = static_cast<char>(u.size());
      for (std::size_t i = 0; i < u.size(); ++i) e[i + 1] = u[i];
    }
  }
};

}  // namespace

std::string ansiToUtf8(std::string_view ansi) {
  static const HighByteTable table;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const char* in = ansi.data();
  const std::size_t n = ansi.size();
  // Eight bytes at a time: most text is plain ASCII and is copied unchanged.
  std::size_t high = 0, i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, in + i, 8);
    // Each byte's high bit moved to its low bit, then all eight summed into the top byte.
    high += static_cast<std::size_t>((((w & kHighBits) >> 7) * 0x0101010101010101ULL) >> 56);
  }
  for (; i < n; ++i) high += static_cast<unsigned char>(in[i]) >> 7;
  if (high == 0) return std::string(ansi);

  std::string out;
  out.resize(n + 2 * high);
  char* o = out.data();
  i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, in + i, 8);
      if ((w & kHighBits) == 0) {
        std::memcpy(o, in + i, 8);
        o += 8, i += 8;
        continue;
      }
    }
    unsigned char b = static_cast<unsigned char>(in[i++]);
    if (b < 0x80) {
      *o++ = static_cast<char>(b);
    } else {
      const auto& e = table.entries[b - 0x80];
      for (int k = 1; k <= e[0]; ++k) *o++ = e[static_cast<std::size_t>(k)];
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

namespace {

// UTF-8 to Windows-1252 into `out`, '?' for what the code page lacks; false when any '?' was
// put in place of a character or a broken sequence.
bool toAnsi(std::string_view utf8, std::string& out) {
  bool exact = true;
  out.reserve(utf8.size());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out.push_back(utf8[i++]);
      continue;
    }
    // A broken sequence gives one '?'.
    const Utf8Char c = utf8CharAt(utf8, i);
    char byte = kNoByte;
    if (!c.valid || !byteOf(c.code, byte)) exact = false;
    out.push_back(c.valid ? byte : kNoByte);
    i += c.length;
  }
  return exact;
}

}  // namespace

std::string utf8ToAnsi(std::string_view utf8) {
  std::string out;
  toAnsi(utf8, out);
  return out;
}

std::string utf8WithAnsiStrays(std::string_view text) {
  // Valid text, the rule, is returned as it is after one look.
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = utf8CharAt(text, i);
    if (!c.valid) break;
    i += c.length;
  }
  if (i >= text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    const Utf8Char c = b < 0x80 ? Utf8Char{b, 1, true} : utf8CharAt(text, i);
    if (c.valid) {
      out.append(text.substr(i, c.length));
      i += c.length;
    } else {
      appendUtf8(out, codePointOf(b));
      ++i;
    }
  }
  return out;
}

bool startsWithUtf8Bom(std::string_view bytes) { return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom; }

std::string encodeTextFile(std::string_view utf8) {
  std::string ansi;
  // Text that begins with the characters of the mark's bytes would read back as a UTF-8 file.
  if (toAnsi(utf8, ansi) && !startsWithUtf8Bom(ansi)) return ansi;
  std::string out;
  out.reserve(kUtf8Bom.size() + utf8.size());
  out.append(kUtf8Bom);
  out.append(utf8);
  return out;
}

std::string decodeTextFile(std::string_view bytes) {
  if (startsWithUtf8Bom(bytes)) return std::string(bytes.substr(kUtf8Bom.size()));
  return ansiToUtf8(bytes);
}

}  // namespace platform
