#include "platform/AnsiText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ansiToUtf8;
using platform::utf8ToAnsi;

TEST(AnsiText, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(one)), one) << "byte " << b;
    all.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
}

TEST(AnsiText, CodePageMapping) {
  struct Row {
    unsigned char byte;
    const char* utf8;
  };
  const Row rows[] = {
      {0x41, "A"},          {0x00, ""},  // NUL, compared as one byte below
      {0x80, "\u20AC"},     {0x81, "\u0081"},  // undefined in the code page: kept as C1 control
      {0x8A, "\u0160"},     {0x8D, "\u008D"},  {0x8F, "\u008F"}, {0x90, "\u0090"},
      {0x92, "\u2019"},     {0x99, "\u2122"},  {0x9D, "\u009D"}, {0x9F, "\u0178"},
      {0xA0, "\u00A0"},     {0xB5, "\u00B5"},  {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
  };
  for (const Row& r : rows) {
    std::string byte(1, static_cast<char>(r.byte));
    std::string utf8 = r.byte == 0 ? std::string(1, '\0') : std::string(r.utf8);
    EXPECT_EQ(ansiToUtf8(byte), utf8) << "byte " << int(r.byte);
    EXPECT_EQ(utf8ToAnsi(utf8), byte) << "byte " << int(r.byte);
  }
  EXPECT_EQ(ansiToUtf8("caf\xE9 \x80 5"), "caf\u00E9 \u20AC 5");
}

TEST(AnsiText, CharactersOutsideTheCodePageAndBrokenUtf8BecomeQuestionMarks) {
  struct Row {
    std::string utf8;
    std::string ansi;
  };
  const Row rows[] = {
      {"\u4E2D", "?"},                   // no such character in the code page
      {"\U0001F600x", "?x"},             // four-byte sequence
      {"\u0080", "?"},                   // a C1 control the code page uses for the euro sign
      {"\u0100", "?"},
      {"a\xC3", "a?"},                   // cut off at the end
      {"\xC3(", "?("},                   // bad continuation byte
      {"\xE2\x82x", "?x"},               // three-byte sequence cut short
      {"\xC0\xAF", "??"},                // overlong form
      {"\xED\xA0\x80", "???"},           // surrogate
      {"\xF4\x90\x80\x80", "????"},      // beyond U+10FFFF
      {"\xFF\xFE", "??"},                // bytes never used in UTF-8
      {"\x80z", "?z"},                   // stray continuation byte
  };
  for (const Row& r : rows) EXPECT_EQ(utf8ToAnsi(r.utf8), r.ansi) << r.utf8;
}

// A UTF-8 text with stray bytes (a UTF-8 file an ANSI editor added to) becomes valid UTF-8: each
// byte that starts no valid sequence reads as Windows-1252, what is valid stays as it is.
TEST(AnsiText, StrayBytesInUtf8ReadAsWindows1252) {
  struct Row {
    std::string text;
    std::string utf8;
  };
  const Row rows[] = {
      {"caf\xC3\xA9 \xCE\xB2", "caf\xC3\xA9 \xCE\xB2"},       // valid: unchanged
      {"caf\xE9 \xCE\xB2", "caf\xC3\xA9 \xCE\xB2"},           // é as one ANSI byte beside UTF-8 β
      {"\x80 5", "\xE2\x82\xAC 5"},                          // the euro sign
      {"a\xC3", "a\xC3\x83"},                                // cut off at the end
      {"\xE2\x82x", "\xC3\xA2\xE2\x80\x9Ax"},                  // a sequence cut short: each byte
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                       // overlong form
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},         // surrogate
      {"\x81", "\xC2\x81"},                                  // undefined in the code page: kept as C1
  };
  for (const Row& r : rows) EXPECT_EQ(platform::utf8WithAnsiStrays(r.text), r.utf8) << r.text;
}

TEST(AnsiText, WholeFilesStayAnsiUnlessTheirTextNeedsMore) {
  const std::string bom = "\xEF\xBB\xBF";
  std::string everyByte;  // every byte but NUL: a file Windows-1252 holds whole
  for (int b = 1; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  struct Row {
    const char* name;
    std::string utf8;
    std::string bytes;
  };
  const Row rows[] = {
      {"empty", "", ""},
      {"ASCII", "Parent Mass:\t445.25\r\n", "Parent Mass:\t445.25\r\n"},
      {"every Windows-1252 character, byte for byte", ansiToUtf8(everyByte), everyByte},
      {"Cyrillic", "\u041C\u0435\u0442\u0430\u0431\u043E\u043B\u0438\u0442\u044B", bom + "\u041C\u0435\u0442\u0430\u0431\u043E\u043B\u0438\u0442\u044B"},
      {"one Greek letter among ANSI", "caf\u00E9 \u03B2", bom + "caf\u00E9 \u03B2"},
      {"beyond the first plane", "\U0001F9EA", bom + "\U0001F9EA"},
      // Raw bytes of a file name that are no UTF-8 are kept as they are.
      {"no UTF-8", "/data/caf\xE9/x", bom + "/data/caf\xE9/x"},
      // ANSI bytes that would read back as the mark.
      {"text that starts like the mark", "\u00EF\u00BB\u00BFx", bom + "\u00EF\u00BB\u00BFx"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(platform::encodeTextFile(r.utf8), r.bytes);
    EXPECT_EQ(platform::decodeTextFile(r.bytes), r.utf8);
  }
  EXPECT_EQ(platform::decodeTextFile(bom), "");
}

}  // namespace
