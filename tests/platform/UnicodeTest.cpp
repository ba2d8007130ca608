#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Utf8Char;

TEST(Unicode, DecodesOneCharacterAndCoversAMalformedOneByItsLongestBeginning) {
  const struct {
    const char* bytes;
    char32_t code;
    std::size_t length;
    bool valid;
  } cases[] = {
      {"A", 'A', 1, true},
      {"\xC3\xA9", 0xE9, 2, true},
      {"\xE2\x80\xAF", 0x202F, 3, true},
      {"\xF0\x9F\x92\x8A", 0x1F48A, 4, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"\x80", 0xFFFD, 1, false},              // a stray continuation byte
      {"\xC0\xAF", 0xFFFD, 1, false},          // an overlong lead
      {"\xE0\x80\xAF", 0xFFFD, 1, false},      // overlong
      {"\xED\xA0\x80", 0xFFFD, 1, false},      // a surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1, false},  // beyond U+10FFFF
      {"\xF5\x80", 0xFFFD, 1, false},
      {"\xE2\x80", 0xFFFD, 2, false},          // cut: two bytes, one U+FFFD
      {"\xE2\x80" "A", 0xFFFD, 2, false},
      {"\xF0\x9F\x92", 0xFFFD, 3, false},
  };
  for (const auto& c : cases) {
    const Utf8Char got = platform::utf8CharAt(c.bytes, 0);
    EXPECT_EQ(got.code, c.code) << c.bytes;
    EXPECT_EQ(got.length, c.length) << c.bytes;
    EXPECT_EQ(got.valid, c.valid) << c.bytes;
    EXPECT_EQ(platform::isValidUtf8(c.bytes), c.valid && got.length == std::string(c.bytes).size()) << c.bytes;
    if (c.valid) {
      std::string encoded;
      platform::appendUtf8(encoded, c.code);
      EXPECT_EQ(encoded, std::string(c.bytes, c.length)) << c.bytes;
    }
  }
  // Read back from the end: a cut or stray last byte is a malformed character of its own.
  EXPECT_EQ(platform::lastUtf8Char("ab\xE2\x80\xAF").code, 0x202Fu);
  EXPECT_EQ(platform::lastUtf8Char("\xE2\x80\xAF" "b").length, 1u);
  EXPECT_FALSE(platform::lastUtf8Char("a\xE2\x80").valid);
  EXPECT_FALSE(platform::lastUtf8Char("\x80\x80\x80\x80\x80").valid);
}

TEST(Unicode, BlanksAndControlsBeyondAscii) {
  for (const char32_t blank : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u00A0', U'\u1680', U'\u180E', U'\u2000',
                               U'\u200A', U'\u200B', U'\u202F', U'\u205F', U'\u2060', U'\u3000', U'\uFEFF'})
    EXPECT_TRUE(platform::isBlankCharacter(blank)) << static_cast<uint32_t>(blank);
  for (const char32_t other : {U'a', U'\u00A1', U'\u200C', U'\u2028', U'\uFFFD'})
    EXPECT_FALSE(platform::isBlankCharacter(other)) << static_cast<uint32_t>(other);
  for (const char32_t control : {U'\0', U'\x1F', U'\x7F', U'\u0080', U'\u0085', U'\u009F', U'\u2028', U'\u2029'})
    EXPECT_TRUE(platform::isControlCharacter(control)) << static_cast<uint32_t>(control);
  for (const char32_t other : {U' ', U'~', U'\u00A0', U'\u2027', U'\u202A'})
    EXPECT_FALSE(platform::isControlCharacter(other)) << static_cast<uint32_t>(other);
}

TEST(Unicode, Utf16BothWays) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\x8A";  // a, e acute, euro, a pill (a surrogate pair)
  const std::string le("a\0\xE9\0\xAC\x20\x3D\xD8\x8A\xDC", 10);
  EXPECT_EQ(platform::utf8ToUtf16le(text), le);
  bool broken = false;
  EXPECT_EQ(platform::utf16ToUtf8(le, false, broken), text);
  EXPECT_FALSE(broken);
  std::string be = le;
  for (std::size_t i = 0; i < be.size(); i += 2) std::swap(be[i], be[i + 1]);
  EXPECT_EQ(platform::utf16ToUtf8(be, true, broken), text);
  EXPECT_FALSE(broken);
  // A lone surrogate and a cut last byte are U+FFFD and say so; so is each byte that starts no character.
  EXPECT_EQ(platform::utf16ToUtf8(std::string("\x3D\xD8" "a\0" "b", 5), false, broken), "\xEF\xBF\xBD" "a");
  EXPECT_TRUE(broken);
  EXPECT_EQ(platform::utf8ToUtf16le("\xE2\x80" "a"), std::string("\xFD\xFF\xFD\xFF" "a\0", 6));
}

}  // namespace
