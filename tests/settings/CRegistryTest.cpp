#include "settings/CRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Error.h"
#include "platform/RegistryApi.h"
#include "platform/RegistryStore.h"
#include "support/TempFolder.h"

namespace {

using orvalis::CRegistry;
using platform::registry::Root;
using platform::registry::Store;
using platform::registry::Value;

constexpr const char* kKey = "Software\\Vendor\\Tool\\Settings";

class CRegistryTest : public ::testing::Test {
 protected:
  Store store() const { return Store::standard(); }
  void put(const std::string& name, const Value& v) const { store().setValue(Root::CurrentUser, kKey, name, v); }

  // The failure's number and description, or {0, ""} when `step` succeeds.
  static std::pair<int, std::string> failureOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const platform::Error& e) {
      return {e.number(), e.description()};
    }
    return {0, ""};
  }

  test::ScopedVelmoraHome m_home;
};

TEST_F(CRegistryTest, InitCreatesTheMissingKeyAndItsPathEvenReadOnly) {
  CRegistry reg;
  EXPECT_FALSE(reg.IsOpen());
  reg.Init(true, kKey, true);
  EXPECT_TRUE(reg.IsOpen());
  for (const char* k : {"Software", "Software\\Vendor", "Software\\Vendor\\Tool", kKey})
    EXPECT_TRUE(store().keyExists(Root::CurrentUser, k)) << k;
  EXPECT_EQ("fallback", reg.GetRegistryString("anything", "fallback"));
  EXPECT_EQ(-7, reg.GetRegistryLong("anything", -7));

  CRegistry machine;
  machine.Init(false, "Software\\Vendor", true);
  EXPECT_TRUE(store().keyExists(Root::LocalMachine, "Software\\Vendor"));
}

TEST_F(CRegistryTest, StringsComeBackWholeUpTo1023Bytes) {
  struct Case {
    const char* name;
    std::string stored;  // UTF-8 bytes with the terminating zero
    std::string expected;
  };
  const std::string s1023(1023, 'x');
  std::string cyrillic511;
  for (int i = 0; i < 511; ++i) cyrillic511 += "\u0416";
  const Case cases[] = {
      {"1023 characters", s1023 + '\0', s1023},
      {"1024 characters", std::string(1024, 'y') + '\0', "default"},
      {"empty string", std::string(1, '\0'), ""},
      {"no terminating zero: the last byte is dropped", "abc", "ab"},
      {"zero bytes", "", "default"},
      {"text in any script", "Caf\u00e9 /home/\u0418\u0432\u0430\u043d/\u03b2" + std::string(1, '\0'),
       "Caf\u00e9 /home/\u0418\u0432\u0430\u043d/\u03b2"},
      // The limit counts bytes: a Cyrillic letter takes two.
      {"1023 bytes of UTF-8", cyrillic511 + "x" + '\0', cyrillic511 + "x"},
      {"1024 bytes of UTF-8", cyrillic511 + "xy" + '\0', "default"},
  };
  CRegistry reg;
  reg.Init(true, kKey, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put("v", {platform::registry::REG_SZ, c.stored});
    EXPECT_EQ(c.expected, reg.GetRegistryString("v", "default"));
  }
  EXPECT_EQ("default", reg.GetRegistryString("missing", "default"));
}

TEST_F(CRegistryTest, LongsTakeTheFirstBytesOfWhateverIsStored) {
  struct Case {
    const char* name;
    Value stored;
    int32_t expected;
  };
  const Case cases[] = {
      {"dword", {platform::registry::REG_DWORD, std::string("\x2a\x00\x00\x00", 4)}, 42},
      {"negative dword", {platform::registry::REG_DWORD, "\xfe\xff\xff\xff"}, -2},
      {"string of three bytes", {platform::registry::REG_SZ, std::string("ab\0", 3)}, 0x6261},
      {"two bytes leave the high bytes 0", {3, "\x01\x80"}, 0x8001},
      {"five bytes give the default", {3, "\x01\x02\x03\x04\x05"}, -1},
      {"no bytes", {3, ""}, 0},
  };
  CRegistry reg;
  reg.Init(true, kKey, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put("n", c.stored);
    EXPECT_EQ(c.expected, reg.GetRegistryLong("n", -1));
  }
  EXPECT_EQ(99, reg.GetRegistryLong("missing", 99));
}

TEST_F(CRegistryTest, WrittenValuesReadBack) {
  CRegistry reg;
  reg.Init(true, kKey, false);
  reg.SetRegistryString("Text", "C:\\Orvalis\\Transformations \u00e9.txt");
  reg.SetRegistryString("Empty", "");
  reg.SetRegistryLong("Min", INT32_MIN);
  reg.SetRegistryLong("Answer", 42);
  EXPECT_EQ("C:\\Orvalis\\Transformations \u00e9.txt", reg.GetRegistryString("Text", "d"));
  EXPECT_EQ("", reg.GetRegistryString("Empty", "d"));
  EXPECT_EQ(INT32_MIN, reg.GetRegistryLong("Min", 0));
  // Text outside every code page comes back as it was set.
  const std::string unicode = "/home/\u0418\u0432\u0430\u043d/\u041c\u0435\u0442\u0430\u0431\u043e\u043b\u0438\u0442\u044b \u03b2.txt";
  reg.SetRegistryString("Unicode", unicode);
  EXPECT_EQ(unicode, reg.GetRegistryString("Unicode", "d"));

  // Stored as the stand-in stores them: UTF-8 text with its zero, REG_SZ; four bytes, REG_DWORD.
  const auto text = store().queryValue(Root::CurrentUser, kKey, "Text");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(platform::registry::REG_SZ, text->type);
  EXPECT_EQ(std::string("C:\\Orvalis\\Transformations \u00e9.txt") + '\0', text->data);
  const auto answer = store().queryValue(Root::CurrentUser, kKey, "Answer");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(platform::registry::REG_DWORD, answer->type);
  EXPECT_EQ(std::string("\x2a\x00\x00\x00", 4), answer->data);
}

TEST_F(CRegistryTest, ValueOperationsWithoutAnOpenKeyRaiseTheAssertion) {
  const std::pair<int, std::string> assertion{1, "Assertion failure in CRegistry: m_regKey was not set."};
  CRegistry fresh;
  EXPECT_EQ(assertion, failureOf([&] { fresh.GetRegistryString("a", "b"); }));
  EXPECT_EQ(assertion, failureOf([&] { fresh.GetRegistryLong("a", 1); }));
  EXPECT_EQ(assertion, failureOf([&] { fresh.SetRegistryString("a", "b"); }));
  EXPECT_EQ(assertion, failureOf([&] { fresh.SetRegistryLong("a", 1); }));

  // A failed Init leaves the object without a key, even one it held before.
  CRegistry reg;
  reg.Init(true, kKey, false);
  std::filesystem::remove_all(m_home.folder().file("registry"));
  m_home.folder().write("registry", "a file where the registry folder should be");
  EXPECT_EQ(std::make_pair(1, std::string("Cannot open registry key HKEY_CURRENT_USER -'Software\\New'.")),
            failureOf([&] { reg.Init(true, "Software\\New", false); }));
  EXPECT_EQ(std::make_pair(1, std::string("Cannot open registry key HKEY_LOCAL_MACHINE -'Software\\New'.")),
            failureOf([&] { reg.Init(false, "Software\\New", true); }));
  EXPECT_FALSE(reg.IsOpen());
  EXPECT_EQ(assertion, failureOf([&] { reg.GetRegistryString("a", "b"); }));
  EXPECT_EQ(assertion, failureOf([&] { reg.SetRegistryLong("a", 1); }));
}

TEST_F(CRegistryTest, ReadOnlyKeyRefusesWrites) {
  CRegistry reg;
  reg.Init(true, kKey, true);
  EXPECT_EQ(std::make_pair(1, std::string("Error in CRegistry: cannot set registry string 'Name'.")),
            failureOf([&] { reg.SetRegistryString("Name", "x"); }));
  EXPECT_EQ(std::make_pair(1, std::string("Error in CRegistry: cannot set registry long 'Count'.")),
            failureOf([&] { reg.SetRegistryLong("Count", 3); }));
  EXPECT_TRUE(store().valueNames(Root::CurrentUser, kKey).empty());
  EXPECT_TRUE(reg.IsOpen());
}

TEST_F(CRegistryTest, KeysAreReleasedByTheNextInitAndByDestruction) {
  const std::size_t before = platform::registry::openKeyCount();
  {
    CRegistry never;
  }
  EXPECT_EQ(before, platform::registry::openKeyCount());
  {
    CRegistry reg;
    reg.Init(true, kKey, true);
    EXPECT_EQ(before + 1, platform::registry::openKeyCount());
    reg.Init(true, "Software\\Other", false);
    EXPECT_EQ(before + 1, platform::registry::openKeyCount());
    reg.SetRegistryLong("Here", 1);
    EXPECT_TRUE(store().queryValue(Root::CurrentUser, "Software\\Other", "Here").has_value());
    EXPECT_FALSE(store().queryValue(Root::CurrentUser, kKey, "Here").has_value());
  }
  EXPECT_EQ(before, platform::registry::openKeyCount());
}

TEST_F(CRegistryTest, OrvalisTransformationsPathReadsTheSiblingToolsValue) {
  EXPECT_EQ("", orvalis::OrvalisTransformationsPath());
  EXPECT_TRUE(store().keyExists(Root::CurrentUser, orvalis::kOrvalisSettingsKey));
  store().setValue(Root::CurrentUser, "software\\vb and vba program settings\\orvalis\\settings",
                   orvalis::kTransformationOptionsValue, {platform::registry::REG_SZ, std::string("/data/t.txt") + '\0'});
  EXPECT_EQ("/data/t.txt", orvalis::OrvalisTransformationsPath());
}

}  // namespace
