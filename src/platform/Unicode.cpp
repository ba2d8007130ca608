#include "platform/Unicode.h"

#include <cstdint>

namespace platform {
namespace {

constexpr std::size_t kMaxUtf8Length = 4;

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

/// Writes the UTF-8 form of `code` at `out`; the end of what it wrote.
char* putUtf8(char32_t code, char* out) {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

}  // namespace

Utf8Char lastUtf8Char(std::string_view text) noexcept {
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < kMaxUtf8Length && isContinuation(text[start])) --start;
  const Utf8Char c = utf8CharAt(text, start);
  if (c.valid && start + c.length == text.size()) return c;
  return {kReplacementCharacter, 1, false};
}

bool isValidUtf8(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = utf8CharAt(text, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t code) {
  char bytes[kMaxUtf8Length];
  out.append(bytes, putUtf8(code, bytes));
}

// The converters work on raw buffers: registry files hold values of many megabytes.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian, bool& broken) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  const std::size_t lo = bigEndian ? 1 : 0;
  const std::size_t hi = 1 - lo;
  std::string out(units * 3, '\0');  // a unit needs at most three bytes, a surrogate pair four for two
  char* o = out.data();
  for (std::size_t k = 0; k < units; ++k) {
    auto u = static_cast<char32_t>(in[2 * k + lo] | (in[2 * k + hi] << 8));
    if (u >= 0xD800 && u <= 0xDFFF) {
      const char32_t low = k + 1 < units ? static_cast<char32_t>(in[2 * k + 2 + lo] | (in[2 * k + 2 + hi] << 8)) : 0;
      if (u <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        ++k;
      } else {
        u = kReplacementCharacter;
        broken = true;
      }
    }
    o = putUtf8(u, o);
  }
  if (bytes.size() % 2 != 0) broken = true;
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string utf8ToUtf16le(std::string_view text) {
  std::string out(text.size() * 2, '\0');  // every UTF-8 sequence needs at least as many bytes
  char* o = out.data();
  const auto put = [&o](char32_t unit) {
    *o++ = static_cast<char>(unit & 0xFF);
    *o++ = static_cast<char>((unit >> 8) & 0xFF);
  };
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = utf8CharAt(text, i);
    i += c.valid ? c.length : 1;
    if (c.code >= 0x10000) {
      put(0xD800 + ((c.code - 0x10000) >> 10));
      put(0xDC00 + ((c.code - 0x10000) & 0x3FF));
    } else {
      put(c.code);
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

bool isBlankCharacter(char32_t code) noexcept {
  switch (code) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
    case 0x00A0: case 0x1680: case 0x180E: case 0x202F: case 0x205F: case 0x2060: case 0x3000: case 0xFEFF:
      return true;
    default:
      return code >= 0x2000 && code <= 0x200B;
  }
}

bool isControlCharacter(char32_t code) noexcept {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

bool isXmlCharacter(char32_t code) noexcept {
  if (code < 0x20) return code == '\t' || code == '\n' || code == '\r';
  return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

}  // namespace platform
