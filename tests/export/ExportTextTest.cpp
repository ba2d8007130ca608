#include "export/ExportText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ExportTextTest, ValidUtf8OnOneLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Drug + oxidation, \"ring\"", "Drug + oxidation, \"ring\""},  // the CSV's quoting is its own
      {"\xe3\x82\xa2\xe3\x82\xb9 Caf\xc3\xa9 \xf0\x9f\x92\x8a", "\xe3\x82\xa2\xe3\x82\xb9 Caf\xc3\xa9 \xf0\x9f\x92\x8a"},
      // TAB, line ends, VT, FF, SOH, DEL, a C1 next line and the line separator: one blank each
      {"a\tb\r\nc\vd\fe\x01" "f\x7fg\xc2\x85h\xe2\x80\xa8i", "a b  c d e f g h i"},
      // bytes that start no character: Windows-1252, a stray continuation, overlong, surrogate, cut
      {"caf\xe9", "caf\xef\xbf\xbd"},
      {"\x80x", "\xef\xbf\xbdx"},
      {"\xc0\xafx", "\xef\xbf\xbd\xef\xbf\xbdx"},
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xe3\x82", "\xef\xbf\xbd\xef\xbf\xbd"},
      {std::string("a\0b", 3), "a b"},
      // well-formed, but no characters an XML document (the TraML) may hold: one U+FFFD each
      {"a\xef\xbf\xbe\xef\xbf\xbf" "b", "a\xef\xbf\xbd\xef\xbf\xbd" "b"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(orvalis::ExportText(in), out) << in;
}

// Names are checked eight bytes at a time: every byte, alone among letters, at every place of
// the first words and of the tail, comes out as it does a byte at a time.
TEST(ExportTextTest, EveryByteAtEveryPlace) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::string alone = byte >= 0x20 && byte < 0x7F ? std::string(1, c)
                              : byte < 0x80 || byte == 0x7F ? std::string(" ")
                                                            : std::string("\xef\xbf\xbd");
    for (std::size_t at = 0; at < 19; ++at) {
      std::string in(19, 'a');
      in[at] = c;
      const std::string out = std::string(at, 'a') + alone + std::string(18 - at, 'a');
      EXPECT_EQ(orvalis::ExportText(in), out) << byte << " at " << at;
      std::string written(orvalis::kExportTextGrowth * in.size(), '\0');
      written.resize(static_cast<std::size_t>(orvalis::WriteExportText(written.data(), in) - written.data()));
      EXPECT_EQ(written, out) << byte << " at " << at;
    }
  }
}

}  // namespace
