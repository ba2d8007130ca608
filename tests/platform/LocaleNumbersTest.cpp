#include "platform/LocaleNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "platform/Error.h"

namespace {

using platform::NumberLocale;

enum class Op { IsNumber, LocaleNumber, Typed, Stored, LeadingNumber, LocaleLeading, Int16, Int32, TextToInt16, StoredToInt32, General, Fixed };

/// One case: the operation, its input (text, or value and decimals), and the result in English
/// and in German (nullptr: as in English). Results are text: "yes"/"no", the shortest form of a
/// double, a whole number, or "E<number>" for a failure.
struct NumberCase {
  Op op;
  const char* text;
  double value;
  int decimals;
  const char* english;
  const char* german;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const NumberCase kCases[] = {
    // is a number
    {Op::IsNumber, "", 0, 0, "no", nullptr},
    {Op::IsNumber, "   ", 0, 0, "no", nullptr},
    {Op::IsNumber, "abc", 0, 0, "no", nullptr},
    {Op::IsNumber, "12abc", 0, 0, "no", nullptr},
    {Op::IsNumber, "1.2.3", 0, 0, "no", "no"},  // separators only where grouping puts them
    {Op::IsNumber, "1,5", 0, 0, "no", "yes"},
    {Op::IsNumber, "445.25", 0, 0, "yes", "no"},
    {Op::IsNumber, "12.345.678,5", 0, 0, "no", "yes"},
    {Op::IsNumber, "1234,567", 0, 0, "no", "yes"},
    {Op::IsNumber, "0,123", 0, 0, "no", "yes"},
    {Op::IsNumber, "1,2345", 0, 0, "no", "yes"},
    {Op::IsNumber, "  -3.5e2 ", 0, 0, "yes", "no"},
    {Op::IsNumber, "+7", 0, 0, "yes", nullptr},
    {Op::IsNumber, "-", 0, 0, "no", nullptr},
    {Op::IsNumber, ".5", 0, 0, "yes", "no"},
    {Op::IsNumber, ",5", 0, 0, "no", "yes"},
    {Op::IsNumber, "5.", 0, 0, "yes", "no"},
    {Op::IsNumber, "1,,5", 0, 0, "no", "no"},
    {Op::IsNumber, ",1", 0, 0, "no", "yes"},
    {Op::IsNumber, "1e", 0, 0, "no", nullptr},
    {Op::IsNumber, "1e+", 0, 0, "no", nullptr},
    {Op::IsNumber, "1 5", 0, 0, "no", nullptr},
    {Op::IsNumber, "inf", 0, 0, "no", nullptr},
    {Op::IsNumber, "nan", 0, 0, "no", nullptr},
    {Op::IsNumber, "1e400", 0, 0, "no", nullptr},  // beyond a double: not a number
    {Op::IsNumber, "1e-400", 0, 0, "yes", nullptr},
    {Op::IsNumber, "1e99999999999999999999", 0, 0, "no", nullptr},
    // locale number
    {Op::LocaleNumber, "1,5", 0, 0, "E13", "1.5"},
    {Op::LocaleNumber, "12,345,678", 0, 0, "12345678", "E13"},
    {Op::LocaleNumber, "1.234,5", 0, 0, "E13", "1234.5"},
    {Op::LocaleNumber, "1,234.5", 0, 0, "1234.5", "E13"},
    {Op::LocaleNumber, "  -3.5e2 ", 0, 0, "-350", "E13"},
    {Op::LocaleNumber, "+0,25E-1", 0, 0, "E13", "0.025"},
    {Op::LocaleNumber, "abc", 0, 0, "E13", nullptr},
    {Op::LocaleNumber, "", 0, 0, "E13", nullptr},
    {Op::LocaleNumber, "1e-400", 0, 0, "0", nullptr},
    {Op::LocaleNumber, "0.1", 0, 0, "0.1", "E13"},
    {Op::LocaleNumber, "1.7976931348623157e308", 0, 0, "1.7976931348623157e+308", "E13"},
    // typed into a field: the locale's decimal separator, no thousands separators, so that three
    // decimals typed with a point in German are no number rather than thousands
    {Op::Typed, "445.123", 0, 0, "445.123", "E13"},
    {Op::Typed, "445,123", 0, 0, "E13", "445.123"},
    {Op::Typed, "1.234,5", 0, 0, "E13", "E13"},
    {Op::Typed, "1,234.5", 0, 0, "E13", "E13"},
    {Op::Typed, "12,345,678", 0, 0, "E13", "E13"},
    {Op::Typed, "12.345.678", 0, 0, "E13", "E13"},
    {Op::Typed, "0,5", 0, 0, "E13", "0.5"},
    {Op::Typed, " -1,5E-07 ", 0, 0, "E13", "-1.5e-07"},
    {Op::Typed, "1234567", 0, 0, "1234567", nullptr},
    // stored in the settings file: no thousands separators, a comma or a point as the decimal
    {Op::Stored, "445.123", 0, 0, "445.123", "445.123"},
    {Op::Stored, "445,123", 0, 0, "445.123", "445.123"},
    {Op::Stored, "263.125", 0, 0, "263.125", "263.125"},
    {Op::Stored, "1.234,5", 0, 0, "E13", "E13"},
    {Op::Stored, "1.234.567", 0, 0, "E13", "E13"},
    {Op::Stored, "1,5E-07", 0, 0, "1.5e-07", "1.5e-07"},
    {Op::Stored, "1.5E-07", 0, 0, "1.5e-07", "1.5e-07"},
    {Op::Stored, "-0,25", 0, 0, "-0.25", "-0.25"},
    {Op::StoredToInt32, "1.000", 0, 0, "1", "1"},
    {Op::StoredToInt32, "2.5", 0, 0, "2", "2"},
    {Op::StoredToInt32, "1,000", 0, 0, "1", "1"},
    // leading number: point decimal in every locale, blanks ignored anywhere
    {Op::LeadingNumber, " 1 2.5x", 0, 0, "12.5", nullptr},
    {Op::LeadingNumber, "445,25", 0, 0, "445", nullptr},
    {Op::LeadingNumber, "", 0, 0, "0", nullptr},
    {Op::LeadingNumber, "abc", 0, 0, "0", nullptr},
    {Op::LeadingNumber, "-1e3q", 0, 0, "-1000", nullptr},
    {Op::LeadingNumber, "1e", 0, 0, "1", nullptr},
    {Op::LeadingNumber, "2E-", 0, 0, "2", nullptr},
    {Op::LeadingNumber, "+.5", 0, 0, "0.5", nullptr},
    {Op::LeadingNumber, "- 3 e 2", 0, 0, "-300", nullptr},
    {Op::LeadingNumber, "1.2.3", 0, 0, "1.2", nullptr},
    {Op::LeadingNumber, ".", 0, 0, "0", nullptr},
    {Op::LeadingNumber, "1e400", 0, 0, "E6", nullptr},
    {Op::LeadingNumber, "0,5", 0, 0, "0", nullptr},
    // the locale's leading number: its decimal separator, and a point too
    {Op::LocaleLeading, "0,5", 0, 0, "0", "0.5"},
    {Op::LocaleLeading, "0.5", 0, 0, "0.5", "0.5"},
    {Op::LocaleLeading, " 44 5,25 x", 0, 0, "445", "445.25"},
    {Op::LocaleLeading, "-,5", 0, 0, "0", "-0.5"},
    {Op::LocaleLeading, "1,2.3", 0, 0, "1", "1.2"},
    {Op::LocaleLeading, "abc", 0, 0, "0", nullptr},
    // rounding halves to even, range after rounding
    {Op::Int16, nullptr, 2.5, 0, "2", nullptr},
    {Op::Int16, nullptr, 3.5, 0, "4", nullptr},
    {Op::Int16, nullptr, -2.5, 0, "-2", nullptr},
    {Op::Int16, nullptr, -3.5, 0, "-4", nullptr},
    {Op::Int16, nullptr, 0.49999999999999994, 0, "0", nullptr},
    {Op::Int16, nullptr, 1.5000000000000002, 0, "2", nullptr},
    {Op::Int16, nullptr, 32767.4, 0, "32767", nullptr},
    {Op::Int16, nullptr, 32767.5, 0, "E6", nullptr},
    {Op::Int16, nullptr, -32768.5, 0, "-32768", nullptr},
    {Op::Int16, nullptr, -32768.6, 0, "E6", nullptr},
    {Op::Int16, nullptr, kNaN, 0, "E6", nullptr},
    {Op::Int32, nullptr, 2147483646.5, 0, "2147483646", nullptr},
    {Op::Int32, nullptr, 2147483647.5, 0, "E6", nullptr},
    {Op::Int32, nullptr, -2147483648.5, 0, "-2147483648", nullptr},
    {Op::Int32, nullptr, 1e300, 0, "E6", nullptr},
    {Op::Int32, nullptr, -std::numeric_limits<double>::infinity(), 0, "E6", nullptr},
    {Op::TextToInt16, "2,5", 0, 0, "E13", "2"},
    {Op::TextToInt16, "40000", 0, 0, "E6", nullptr},
    {Op::TextToInt16, "x", 0, 0, "E13", nullptr},
    // general format
    {Op::General, nullptr, 0.0, 0, "0", nullptr},
    {Op::General, nullptr, -0.0, 0, "0", nullptr},
    {Op::General, nullptr, 1.5, 0, "1.5", "1,5"},
    {Op::General, nullptr, -123.456, 0, "-123.456", "-123,456"},
    {Op::General, nullptr, 1234567.0, 0, "1234567", nullptr},
    {Op::General, nullptr, 0.1 + 0.2, 0, "0.3", "0,3"},
    {Op::General, nullptr, 1.0 / 3, 0, "0.333333333333333", "0,333333333333333"},
    {Op::General, nullptr, 2.0 / 3, 0, "0.666666666666667", "0,666666666666667"},
    {Op::General, nullptr, 999999999999999.0, 0, "999999999999999", nullptr},
    {Op::General, nullptr, 9999999999999999.0, 0, "1E+16", nullptr},
    {Op::General, nullptr, 1e15, 0, "1E+15", nullptr},
    {Op::General, nullptr, 123456789012345678.0, 0, "1.23456789012346E+17", "1,23456789012346E+17"},
    {Op::General, nullptr, 1e100, 0, "1E+100", nullptr},
    {Op::General, nullptr, 0.0001, 0, "0.0001", "0,0001"},
    {Op::General, nullptr, 0.00001, 0, "1E-05", nullptr},
    {Op::General, nullptr, -1.5e-7, 0, "-1.5E-07", "-1,5E-07"},
    {Op::General, nullptr, 16.0312, 0, "16.0312", "16,0312"},
    // fixed format: point in every locale, halves of the shortest form away from zero
    {Op::Fixed, nullptr, 16.0312, 1, "16.0", nullptr},
    {Op::Fixed, nullptr, -15.9949, 3, "-15.995", nullptr},
    {Op::Fixed, nullptr, 0.0005, 3, "0.001", nullptr},
    {Op::Fixed, nullptr, 2.675, 3, "2.675", nullptr},
    {Op::Fixed, nullptr, 2.675, 2, "2.68", nullptr},
    {Op::Fixed, nullptr, 1.005, 2, "1.01", nullptr},
    {Op::Fixed, nullptr, 16.05, 1, "16.1", nullptr},
    {Op::Fixed, nullptr, -0.0004, 3, "0.000", nullptr},
    {Op::Fixed, nullptr, -0.0, 3, "0.000", nullptr},
    {Op::Fixed, nullptr, 9.9996, 3, "10.000", nullptr},
    {Op::Fixed, nullptr, 0.5, 0, "1", nullptr},
    {Op::Fixed, nullptr, -0.5, 0, "-1", nullptr},
    {Op::Fixed, nullptr, 0.00049, 3, "0.000", nullptr},
    {Op::Fixed, nullptr, 1e20, 1, "100000000000000000000.0", nullptr},
    {Op::Fixed, nullptr, 1234.5678, 3, "1234.568", nullptr},
};

std::string shortest(double v) {
  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), res.ptr);
}

std::string run(const NumberCase& c, const NumberLocale& loc) {
  try {
    switch (c.op) {
      case Op::IsNumber: return platform::isNumber(c.text, loc) ? "yes" : "no";
      case Op::LocaleNumber: return shortest(platform::localeNumber(c.text, loc));
      case Op::Typed: return shortest(platform::localeNumber(c.text, loc, platform::NumberForm::Typed));
      case Op::Stored: return shortest(platform::localeNumber(c.text, loc, platform::NumberForm::Stored));
      case Op::LeadingNumber: return shortest(platform::leadingNumber(c.text));
      case Op::LocaleLeading: return shortest(platform::leadingNumber(c.text, loc));
      case Op::StoredToInt32: return std::to_string(platform::localeToInt32(c.text, loc, platform::NumberForm::Stored));
      case Op::Int16: return std::to_string(platform::roundToInt16(c.value));
      case Op::Int32: return std::to_string(platform::roundToInt32(c.value));
      case Op::TextToInt16: return std::to_string(platform::localeToInt16(c.text, loc));
      case Op::General: return platform::formatGeneral(c.value, loc);
      case Op::Fixed: return platform::formatFixed(c.value, c.decimals);
    }
  } catch (const platform::Error& e) {
    return "E" + std::to_string(e.number());
  }
  return "?";
}

TEST(LocaleNumbers, OneTableInEnglishAndGerman) {
  for (const NumberCase& c : kCases) {
    SCOPED_TRACE(std::string("case: ") + (c.text ? c.text : shortest(c.value)) + " op " +
                 std::to_string(static_cast<int>(c.op)));
    EXPECT_EQ(run(c, NumberLocale::english()), c.english) << "English";
    EXPECT_EQ(run(c, NumberLocale::german()), c.german ? c.german : c.english) << "German";
  }
}

TEST(LocaleNumbers, FailuresCarryTheirDescriptions) {
  try {
    platform::localeNumber("x", NumberLocale::english());
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.description(), "Type mismatch");
  }
  try {
    platform::roundToInt32(1e10);
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.description(), "Overflow");
  }
}

// The general format reads back, in its own locale and in every form, as the value rounded to 15 digits.
TEST(LocaleNumbers, GeneralFormatReadsBackInBothLocales) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 20000; ++i) {
    double x = mantissa(rng) * std::pow(10.0, exponent(rng));
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific, 14);
    double rounded = 0;
    std::from_chars(buf.data(), res.ptr, rounded);
    for (const auto& loc : {NumberLocale::english(), NumberLocale::german()}) {
      std::string text = platform::formatGeneral(x, loc);
      ASSERT_TRUE(platform::isNumber(text, loc)) << text;
      ASSERT_EQ(platform::localeNumber(text, loc), rounded) << text;
      // What the dialog shows and the settings file holds reads back as typed and as stored.
      ASSERT_EQ(platform::localeNumber(text, loc, platform::NumberForm::Typed), rounded) << text;
      ASSERT_EQ(platform::localeNumber(text, loc, platform::NumberForm::Stored), rounded) << text;
      ASSERT_EQ(text.find(loc.group), std::string::npos) << text;
    }
  }
}

TEST(LocaleNumbers, LocaleFromName) {
  struct Row {
    const char* name;
    char decimal;
    char group;
  };
  const Row rows[] = {
      {"de_DE.UTF-8", ',', '.'}, {"de_AT", ',', '.'},   {"fr_FR.UTF-8", ',', ' '}, {"nl_NL@euro", ',', '.'},
      {"sv_SE.ISO-8859-1", ',', ' '}, {"de_CH.UTF-8", '.', '\''}, {"pt_BR", ',', '.'}, {"es_MX.UTF-8", '.', ','},
      {"en_US.UTF-8", '.', ','}, {"en_GB", '.', ','}, {"C", '.', ','}, {"POSIX", '.', ','},
      {"C.UTF-8", '.', ','}, {"", '.', ','}, {"dex_DE", '.', ','}, {"ja_JP.eucJP", '.', ','},
  };
  for (const Row& r : rows) {
    auto loc = platform::localeFromName(r.name);
    EXPECT_EQ(loc.decimal, r.decimal) << r.name;
    EXPECT_EQ(loc.group, r.group) << r.name;
  }
}

// LC_ALL wins over LC_NUMERIC, which wins over LANG; empty values do not count.
TEST(LocaleNumbers, UserLocaleFromTheEnvironment) {
  const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;

  struct Row {
    const char* all;
    const char* numeric;
    const char* lang;
    char decimal;
  };
  const Row rows[] = {
      {"de_DE.UTF-8", "en_US", "en_US", ','}, {"en_US", "de_DE", "de_DE", '.'}, {"", "de_DE", "en_US", ','},
      {nullptr, nullptr, "fr_FR", ','},       {"", "", "", '.'},                {nullptr, nullptr, nullptr, '.'},
  };
  for (const Row& r : rows) {
    const char* values[] = {r.all, r.numeric, r.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) ::setenv(names[i], values[i], 1);
      else ::unsetenv(names[i]);
    }
    EXPECT_EQ(platform::userLocale().decimal, r.decimal)
        << (r.all ? r.all : "-") << " " << (r.numeric ? r.numeric : "-") << " " << (r.lang ? r.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1);
    else ::unsetenv(names[i]);
  }

  const NumberLocale before = platform::currentLocale();
  platform::setCurrentLocale(NumberLocale::german());
  EXPECT_EQ(platform::currentLocale().decimal, ',');
  platform::setCurrentLocale(before);
}

}  // namespace
