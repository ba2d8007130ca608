#include "platform/Fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> splitFieldsOf(std::string_view line) {
  std::vector<std::string> out;
  platform::splitAtTabs(line, [&out](std::string_view field) { out.emplace_back(field); });
  return out;
}

// TABs on either side of the eight-byte steps, next to bytes one bit away from a TAB (0x08,
// 0x0B, 0x19, 0x89) and to bytes above 127, where a carry or borrow from one byte into the next
// would find a TAB that is not there or miss one that is.
TEST(Fields, SplitAtTabsAtEveryPlaceOfALine) {
  struct SplitCase {
    std::string line;
    std::vector<std::string> expected;
  };
  const SplitCase cases[] = {
      {"", {""}},
      {"\t", {"", ""}},
      {"a\tb\t", {"a", "b", ""}},
      {"1234567\t", {"1234567", ""}},
      {"12345678\t9", {"12345678", "9"}},
      {"\t2345678\t0123456\t", {"", "2345678", "0123456", ""}},
      {"\x08\x0b\x19\x89\x08\x0b\x19\x89\x08\x0b\x19", {"\x08\x0b\x19\x89\x08\x0b\x19\x89\x08\x0b\x19"}},
      {std::string("\x89\t\x89\t\xff\t\x80\t\x01\t\x00\tz", 13), {"\x89", "\x89", "\xff", "\x80", "\x01", std::string(1, '\0'), "z"}},
      {"\t\t\t\t\t\t\t\t\t", std::vector<std::string>(10, "")},
      {"1\t1\t1\tO\t1.000\tT1", {"1", "1", "1", "O", "1.000", "T1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitFieldsOf(c.line), c.expected) << testing::PrintToString(c.line);

  // Against a plain scan, byte by byte, on lines of such bytes of every length up to 40.
  std::mt19937 random(8);
  const std::string alphabet("\t\t\ta\x08\x0a\x0b\x19\x89\xff\x80", 11);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (std::size_t length = 0; length <= 40; ++length) {
    for (int n = 0; n < 50; ++n) {
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line += alphabet[pick(random)];
      std::vector<std::string> plain(1);
      for (const char ch : line) {
        if (ch == '\t') plain.emplace_back();
        else plain.back() += ch;
      }
      ASSERT_EQ(splitFieldsOf(line), plain) << testing::PrintToString(line);
    }
  }
}

TEST(Fields, ViewsKeepTheirTextAndTextsAreTheirOwn) {
  auto text = std::make_shared<const std::string>("alpha\tbeta\tgamma\tdelta\tepsilon\tzeta\teta\ttheta\tiota\tkappa");
  platform::Fields viewed(text);
  platform::splitAtTabs(*text, [&viewed](std::string_view field) { viewed.add(field); });
  text.reset();  // the fields' share keeps it
  const platform::Fields copy = viewed;
  viewed = platform::Fields();
  // Past the fields kept in place (the ninth and tenth), as any.
  EXPECT_EQ(copy.values(), (std::vector<std::string>{"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta",
                                                     "theta", "iota", "kappa"}));
  EXPECT_EQ(copy.at(10), "kappa");
  EXPECT_EQ(copy.get(11), "");
  EXPECT_THROW((void)copy.at(11), platform::Error);
  EXPECT_THROW((void)copy.at(0), platform::Error);

  const platform::Fields owned(std::vector<std::string>{"x", ""});
  EXPECT_EQ(owned.count(), 2u);
  EXPECT_EQ(owned.at(1), "x");
  EXPECT_EQ(owned.get(2), "");
  EXPECT_EQ(platform::Fields().count(), 0u);
}

}  // namespace
