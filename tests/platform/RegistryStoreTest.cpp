#include "platform/RegistryStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/CommitJournal.h"
#include "platform/ErrorTable.h"
#include "support/TempFolder.h"

namespace {

using platform::registry::REG_DWORD;
using platform::registry::REG_SZ;
using platform::registry::Root;
using platform::registry::Store;
using platform::registry::Value;

constexpr const char* kSettings = "Software\\VB and VBA Program Settings\\Orvalis\\Settings";

// Whether a record of a commit, an import's among them, is left in the folder.
bool recordLeft(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename().string().starts_with(platform::detail::kCommitRecordPrefix)) return true;
  return false;
}

std::string fixture(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// A REG_SZ value as the store hands it out: UTF-8 text and its terminating zero.
std::string sz(const std::string& text) { return text + '\0'; }

std::string dword(uint32_t v) {
  std::string b;
  for (int k = 0; k < 4; ++k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
  return b;
}

std::string utf16le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// UTF-16 of any text, least significant byte first (or most, for big endian).
std::string utf16(std::u16string_view text, bool bigEndian = false) {
  std::string out;
  for (char16_t u : text) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Every value of a root: "key path|value name" -> value, keys spelled as stored.
using Snapshot = std::map<std::string, std::pair<uint32_t, std::string>>;

void collect(const Store& store, Root root, const std::string& path, Snapshot& out) {
  for (const auto& name : store.valueNames(root, path)) {
    const auto v = store.queryValue(root, path, name);
    EXPECT_TRUE(v.has_value()) << path << " " << name;
    if (v) out[path + "|" + name] = {v->type, v->data};
  }
  for (const auto& sub : store.subKeys(root, path)) collect(store, root, path.empty() ? sub : path + "\\" + sub, out);
}

Snapshot snapshot(const Store& store, Root root) {
  Snapshot s;
  collect(store, root, "", s);
  return s;
}

class RegistryStoreTest : public ::testing::Test {
 protected:
  std::string rootFile(Root root) const { return m_folder.path() + "/" + platform::registry::rootName(root) + ".reg"; }

  test::ScopedVelmoraHome m_home;
  test::TempFolder m_folder;
  Store m_store{m_folder.path()};
};

TEST_F(RegistryStoreTest, WindowsExportIsReadWholeAndKeptOnRewrite) {
  m_store.importFile(fixture("exported.reg"));
  const Root cu = Root::CurrentUser;

  const std::map<std::string, Value> expected = {
      {"", {REG_SZ, sz("Orvalis settings")}},
      {"Transformation Options", {REG_SZ, sz("C:\\Users\\Anna\\Documents\\Orvalis\\Transformations S\u00FC\u00DF.txt")}},
      {"Window Left", {REG_DWORD, dword(0x4b0)}},
      {"Offset", {REG_DWORD, dword(0xffffff85)}},
      {"Data Path", {2, utf16le("%USERPROFILE%\\Orvalis") + std::string("\0\0", 2)}},
      {"Recent Files", {7, utf16le("a.txt") + std::string("\0\0", 2) + utf16le("b.txt") + std::string("\0\0\0\0", 4)}},
      {"Say \"hi\"", {REG_SZ, sz("a \"quoted\" word")}},
      {"Blob", {3, "\x01\x02\xFF"}},
  };
  for (const auto& [name, value] : expected) {
    SCOPED_TRACE(name);
    const auto got = m_store.queryValue(cu, kSettings, name);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(value.type, got->type);
    EXPECT_EQ(value.data, got->data);
  }
  EXPECT_EQ(sz(""), m_store.queryValue(cu, std::string(kSettings) + "\\Recent", "Empty")->data);

  // Any further write rewrites the root file; nothing it held may change.
  const Snapshot before = snapshot(m_store, cu);
  EXPECT_EQ(9u, before.size());
  m_store.setValue(cu, "Software\\Other", "x", {REG_SZ, sz("y")});
  Snapshot after = snapshot(m_store, cu);
  after.erase("Software\\Other|x");
  EXPECT_EQ(before, after);

  // The root file is itself an export: UTF-16LE with a byte-order mark, CR LF.
  const std::string bytes = test::TempFolder::read(rootFile(cu)).value();
  const std::string head = "\xFF\xFE" + utf16le("Windows Registry Editor Version 5.00\r\n\r\n");
  EXPECT_EQ(head, bytes.substr(0, head.size()));
  Store reread(m_folder.path());
  EXPECT_EQ(snapshot(m_store, cu), snapshot(reread, cu));
}

TEST_F(RegistryStoreTest, Regedit4AnsiFileIsImported) {
  const std::string path = m_folder.write(
      "old.reg",
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Test]\r\n\"Name\"=\"Caf\xE9 \\\\ \\\"x\\\"\"\r\n"
      "\"Count\"=dword:0000002A\r\n@=\"default\"\r\n\r\n[HKCU\\Software\\Short]\r\n\"k\"=\"v\"\r\n");
  m_store.importFile(path);
  EXPECT_EQ(sz("Caf\u00E9 \\ \"x\""), m_store.queryValue(Root::LocalMachine, "Software\\Test", "Name")->data);
  EXPECT_EQ(dword(42), m_store.queryValue(Root::LocalMachine, "Software\\Test", "Count")->data);
  EXPECT_EQ(sz("default"), m_store.queryValue(Root::LocalMachine, "Software\\Test", "")->data);
  EXPECT_EQ(sz("v"), m_store.queryValue(Root::CurrentUser, "Software\\Short", "k")->data);
}

TEST_F(RegistryStoreTest, ImportOfAFileWithoutKeysChangesNothingAndSucceeds) {
  // Into a store folder that does not exist yet: nothing to write, so nothing may fail.
  const std::string folder = m_folder.path() + "/not-yet";
  Store fresh{folder};
  for (const char* text : {"Windows Registry Editor Version 5.00\r\n\r\n", "REGEDIT4\r\n; a comment\r\n"}) {
    SCOPED_TRACE(text);
    const std::string path = m_folder.write("empty.reg", text);
    EXPECT_NO_THROW(fresh.importFile(path));
    EXPECT_FALSE(recordLeft(folder));
  }
}

TEST_F(RegistryStoreTest, KeysAndValuesCompareWithoutLetterCase) {
  const Root cu = Root::CurrentUser;
  m_store.createKey(cu, "Software\\Vendor\\Tool\\Settings");
  for (const char* k : {"Software", "software\\VENDOR", "Software\\Vendor\\Tool\\Settings", ""})
    EXPECT_TRUE(m_store.keyExists(cu, k)) << k;
  EXPECT_FALSE(m_store.keyExists(cu, "Software\\Vendor\\Tool\\Settings\\More"));
  EXPECT_FALSE(m_store.keyExists(Root::LocalMachine, "Software"));

  m_store.setValue(cu, "SOFTWARE\\vendor\\tool\\settings", "Path", {REG_SZ, sz("a")});
  m_store.setValue(cu, "Software\\Vendor\\Tool\\Settings", "PATH", {REG_SZ, sz("b")});
  EXPECT_EQ(std::vector<std::string>{"Path"}, m_store.valueNames(cu, "Software\\Vendor\\Tool\\Settings"));
  EXPECT_EQ(sz("b"), m_store.queryValue(cu, "software\\vendor\\tool\\settings", "path")->data);
  EXPECT_EQ(std::vector<std::string>{"Tool"}, m_store.subKeys(cu, "Software\\Vendor"));

  EXPECT_TRUE(m_store.deleteValue(cu, "Software\\Vendor\\Tool\\Settings", "path"));
  EXPECT_FALSE(m_store.deleteValue(cu, "Software\\Vendor\\Tool\\Settings", "path"));
  EXPECT_TRUE(m_store.deleteKey(cu, "software\\vendor\\tool"));
  EXPECT_FALSE(m_store.keyExists(cu, "Software\\Vendor\\Tool\\Settings"));
  EXPECT_TRUE(m_store.keyExists(cu, "Software\\Vendor"));
  EXPECT_FALSE(m_store.deleteKey(cu, "Software\\Vendor\\Tool"));
}

TEST_F(RegistryStoreTest, ImportedDeletionsRemoveKeysAndValues) {
  const Root cu = Root::CurrentUser;
  m_store.setValue(cu, "Software\\A\\B", "keep", {REG_SZ, sz("1")});
  m_store.setValue(cu, "Software\\A\\B", "drop", {REG_SZ, sz("2")});
  m_store.setValue(cu, "Software\\Gone\\Deep", "x", {REG_SZ, sz("3")});
  const std::string path = m_folder.write("del.reg",
                                          "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\A\\B]\n"
                                          "\"DROP\"=-\n\n[-HKEY_CURRENT_USER\\software\\gone]\n");
  m_store.importFile(path);
  EXPECT_TRUE(m_store.queryValue(cu, "Software\\A\\B", "keep").has_value());
  EXPECT_FALSE(m_store.queryValue(cu, "Software\\A\\B", "drop").has_value());
  EXPECT_FALSE(m_store.keyExists(cu, "Software\\Gone"));
}

TEST_F(RegistryStoreTest, ExportedKeyImportsIntoAnotherStoreWithTheSameValues) {
  m_store.importFile(fixture("exported.reg"));
  m_store.setValue(Root::CurrentUser, "Software\\Elsewhere", "not exported", {REG_SZ, sz("z")});
  m_store.setValue(Root::CurrentUser, kSettings, "Lines", {REG_SZ, sz("one\r\ntwo")});  // kept as bytes
  const std::string text = m_store.exportKey(Root::CurrentUser, "software\\vb and vba program settings\\orvalis");
  EXPECT_EQ(0u, text.find("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\VB and VBA "
                          "Program Settings\\Orvalis]\r\n"));
  EXPECT_EQ(std::string::npos, text.find("Elsewhere"));

  test::TempFolder other;
  Store copy(other.path() + "/registry");
  copy.importFile(other.write("copy.reg", text));
  Snapshot original = snapshot(m_store, Root::CurrentUser);
  original.erase("Software\\Elsewhere|not exported");
  EXPECT_EQ(original, snapshot(copy, Root::CurrentUser));

  try {
    (void)m_store.exportKey(Root::CurrentUser, "Software\\Missing");
    FAIL() << "exported a missing key";
  } catch (const platform::Error& e) {
    EXPECT_NE(std::string::npos, e.description().find("Software\\Missing")) << e.description();
  }
}

TEST_F(RegistryStoreTest, TextInEveryScriptRoundTripsThroughSetImportAndExport) {
  const Root cu = Root::CurrentUser;
  const std::string path = "/home/\u0418\u0432\u0430\u043d/\u041c\u0435\u0442\u0430\u0431\u043e\u043b\u0438\u0442\u044b \u03b2.txt";
  const std::u16string path16 = u"/home/\u0418\u0432\u0430\u043d/\u041c\u0435\u0442\u0430\u0431\u043e\u043b\u0438\u0442\u044b \u03b2.txt";
  const std::u16string reg16 = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\T]\r\n"
                               u"\"Transformation Options\"=\"" + path16 + u"\"\r\n\"\u041f\u0443\u0442\u044c \U0001F9EA\"=\"x\"\r\n";
  const std::string reg8 =  // the same file in UTF-8
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\T]\r\n\"Transformation Options\"=\"" +
         path + "\"\r\n\"\u041f\u0443\u0442\u044c \U0001F9EA\"=\"x\"\r\n";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case imports[] = {
      {"UTF-16LE with its mark, as regedit exports", "\xFF\xFE" + utf16(reg16)},
      {"UTF-16BE with its mark", "\xFE\xFF" + utf16(reg16, true)},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + reg8},
      {"UTF-8, as velmora registry export prints it", reg8},
  };
  for (const auto& c : imports) {
    SCOPED_TRACE(c.name);
    m_store.deleteKey(cu, "Software");  // each file is imported into an empty root
    m_store.importFile(m_folder.write("in.reg", c.bytes));
    EXPECT_EQ(sz(path), m_store.queryValue(cu, "Software\\T", "Transformation Options")->data);
    EXPECT_EQ(sz("x"), m_store.queryValue(cu, "Software\\T", "\u041f\u0443\u0442\u044c \U0001F9EA")->data);
  }

  // Set and read back, also by a new store from the file; the root file holds the characters.
  m_store.setValue(cu, "Software\\\u0418\u0432\u0430\u043d", "\u03b2", {REG_SZ, sz(path)});
  const Store reread(m_folder.path());
  EXPECT_EQ(sz(path), reread.queryValue(cu, "Software\\\u0418\u0432\u0430\u043d", "\u03b2")->data);
  EXPECT_NE(std::string::npos, test::TempFolder::read(rootFile(cu))->find(utf16(path16)));

  // The export is UTF-8 text; imported elsewhere it gives the same values.
  const std::string exported = m_store.exportKey(cu, "Software");
  EXPECT_NE(std::string::npos, exported.find("\"" + path + "\""));
  test::TempFolder other;
  Store copy(other.path() + "/registry");
  copy.importFile(other.write("copy.reg", exported));
  EXPECT_EQ(snapshot(m_store, cu), snapshot(copy, cu));

  // Bytes that are no UTF-8 are kept as a value's bytes, but cannot name a value or a key.
  m_store.setValue(cu, "Software\\T", "raw", {REG_SZ, sz("caf\xE9")});
  EXPECT_EQ(sz("caf\xE9"), Store(m_folder.path()).queryValue(cu, "Software\\T", "raw")->data);
  EXPECT_THROW(m_store.setValue(cu, "Software\\T", "caf\xE9", {REG_SZ, sz("x")}), platform::Error);
  EXPECT_THROW(m_store.setValue(cu, "Software\\caf\xE9", "v", {REG_SZ, sz("x")}), platform::Error);
  EXPECT_FALSE(m_store.queryValue(cu, "Software\\T", "caf\xE9").has_value());
}

TEST_F(RegistryStoreTest, RootFileOfWindows1252TextIsTheSameBytesAsBefore) {
  m_store.setValue(Root::CurrentUser, "Software\\T", "Name", {REG_SZ, sz("Caf\u00e9 \u20ac")});
  EXPECT_EQ("\xFF\xFE" + utf16(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                                u"[HKEY_CURRENT_USER\\Software\\T]\r\n\"Name\"=\"Caf\u00e9 \u20ac\"\r\n\r\n"),
            test::TempFolder::read(rootFile(Root::CurrentUser)).value());
}

TEST_F(RegistryStoreTest, BadImportIsRefusedWholeWithItsLine) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* expectedInDescription;
  };
  const std::string h = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\T]\r\n\"ok\"=\"1\"\r\n";
  const Case cases[] = {
      {"no header", "[HKEY_CURRENT_USER\\Software\\T]\r\n\"ok\"=\"1\"\r\n", "not a registry file"},
      {"unbalanced bracket", h + "[HKEY_CURRENT_USER\\Software\\U\r\n", "line 5"},
      {"unclosed quote", h + "\"name=\"x\"\r\n", "line 5"},
      {"truncated text", h + "\"name\"=\"abc", "line 5"},
      {"bad dword", h + "\"n\"=dword:12345678z\r\n", "line 5"},
      {"bad hex", h + "\"n\"=hex:1,2,zz\r\n", "line 5"},
      {"unknown root", h + "[HKEY_USERS\\S-1-5]\r\n", "HKEY_USERS"},
      {"value before any key", "REGEDIT4\r\n\"a\"=\"b\"\r\n", "line 2"},
      {"binary", std::string("\x00\x01\x02\xFF\xFE\x00\x8D[", 8), "not a registry file"},
      {"deleting a root", h + "[-HKEY_CURRENT_USER]\r\n", "line 5"},
      // UTF-16 that does not decode: importing it would store U+FFFD in place of the character.
      {"lone surrogate", "\xFF\xFE" + utf16le(h) + std::string("\x00\xD8", 2) + utf16le("\r\n"), "broken character"},
      {"cut last byte", "\xFF\xFE" + utf16le(h) + "x", "broken character"},
      // As setValue and createKey refuse them: a name cut short at its zero would name another.
      {"zero in a value name", "\xFF\xFE" + utf16le(h + "\"a" + std::string(1, '\0') + "b\"=\"x\"\r\n"), "line 5: a value name cannot hold a zero"},
      {"zero in a key name", "\xFF\xFE" + utf16le(h + "[HKEY_CURRENT_USER\\Software\\T" + std::string(1, '\0') + "x]\r\n"), "line 5: a key name cannot hold a zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      m_store.importFile(m_folder.write("bad.reg", c.bytes));
      FAIL() << "imported";
    } catch (const platform::Error& e) {
      EXPECT_EQ(number(platform::Failure::InvalidArgument), e.number());
      EXPECT_NE(std::string::npos, e.description().find(c.expectedInDescription)) << e.description();
    }
    // Nothing of a refused file is applied, not even its good lines.
    EXPECT_FALSE(m_store.keyExists(Root::CurrentUser, "Software\\T"));
  }
}

TEST_F(RegistryStoreTest, RootFileLinesThatDoNotParseSurviveRewrites) {
  const Root cu = Root::CurrentUser;
  // Hand-edited root file: LF-only, CR-only and CR LF endings mixed, ANSI text, broken lines.
  const std::vector<std::string> broken = {
      "this is not a registry line",
      "\"unclosed=\"x\"",
      "\"n\"=dword:xyz",
      "[HKEY_USERS\\Other]",
      "\"under unknown root\"=\"kept\"",
  };
  const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\T]\r\"good\"=\"Caf\xE9\"\n" + broken[0] + "\r\n" +
                           broken[1] + "\n" + broken[2] + "\r" + "\"hex\"=hex:01,\\\n  02\n\"cut\"=hex:01,\\\r\r  03\n\n" + broken[3] + "\n" +
                           broken[4] + "\n[HKEY_CURRENT_USER\\Software\\T2\r\n\"after bracket\"=\"v\"\r\n";
  m_folder.write("HKEY_CURRENT_USER.reg", text);

  EXPECT_EQ(sz("Caf\u00E9"), m_store.queryValue(cu, "Software\\T", "good")->data);
  EXPECT_EQ("\x01\x02", m_store.queryValue(cu, "Software\\T", "hex")->data);
  m_store.setValue(cu, "Software\\T", "new", {REG_DWORD, dword(7)});
  m_store.setValue(cu, "Software\\T", "newer", {REG_DWORD, dword(8)});

  Store reread(m_folder.path());
  EXPECT_EQ(sz("Caf\u00E9"), reread.queryValue(cu, "Software\\T", "good")->data);
  EXPECT_EQ("\x01\x02", reread.queryValue(cu, "Software\\T", "hex")->data);
  EXPECT_EQ(dword(7), reread.queryValue(cu, "Software\\T", "new")->data);
  // A continuation cut by a blank line stays cut: no value appears from its broken halves.
  EXPECT_FALSE(reread.queryValue(cu, "Software\\T", "cut").has_value());
  const std::string rewritten = reread.exportKey(cu, "");
  const std::string file = test::TempFolder::read(rootFile(cu)).value();
  for (const auto& line : broken) EXPECT_NE(std::string::npos, file.find(utf16le(line + "\r\n"))) << line;
  EXPECT_NE(std::string::npos, file.find(utf16le("[HKEY_CURRENT_USER\\Software\\T2\r\n")));
  EXPECT_NE(std::string::npos, file.find(utf16le("\"after bracket\"=\"v\"\r\n")));
  // An export holds only what parsed.
  EXPECT_EQ(std::string::npos, rewritten.find("not a registry line"));
}

TEST_F(RegistryStoreTest, GarbageRootFileNeverCrashesAndKeepsItsBytesAsLines) {
  const Root cu = Root::CurrentUser;
  const std::vector<std::string> garbage = {
      std::string("\xFF\xFE\x57\x00\x69", 5),              // UTF-16 cut inside a character
      std::string("\x00\x00\x00\x01\x02\x03\x04", 7),      // binary
      "[[[[\"\"\"\"====\\\\\\\\\r\r\n\n",                   // brackets and quotes everywhere
      "Windows Registry Editor Version 5.00\r\n[HKCU\\A]\r\n\"v\"=hex:01,\\",  // ends inside a continuation
  };
  for (const auto& g : garbage) {
    SCOPED_TRACE(testing::PrintToString(g));
    m_folder.write("HKEY_CURRENT_USER.reg", g);
    m_store.setValue(cu, "Software\\T", "v", {REG_SZ, sz("ok")});
    m_store.setValue(cu, "Software\\T", "w", {REG_SZ, sz("ok")});
    EXPECT_EQ(sz("ok"), Store(m_folder.path()).queryValue(cu, "Software\\T", "v")->data);
  }
}

TEST_F(RegistryStoreTest, TenMegabyteValueRoundTrips) {
  std::string big(10 * 1024 * 1024, 'a');
  for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>('A' + i % 26);
  m_store.setValue(Root::CurrentUser, "Software\\Big", "text", {REG_SZ, sz(big)});
  m_store.setValue(Root::CurrentUser, "Software\\Big", "bytes", {3, big.substr(0, 1 << 20)});
  const Store reread(m_folder.path());
  EXPECT_TRUE(reread.queryValue(Root::CurrentUser, "Software\\Big", "text")->data == sz(big));
  EXPECT_TRUE(reread.queryValue(Root::CurrentUser, "Software\\Big", "bytes")->data == big.substr(0, 1 << 20));
}

TEST_F(RegistryStoreTest, ValuesThatAreNotPlainTextKeepTheirBytes) {
  const Root cu = Root::CurrentUser;
  const std::vector<Value> values = {
      {REG_SZ, "no terminating zero"},
      {REG_SZ, std::string("two\0parts\0", 10)},
      {REG_SZ, sz("line\r\nbreak")},
      {REG_SZ, ""},
      {REG_DWORD, "\x01\x02"},
      {0xb, std::string("\x01\x00\x00\x00\x00\x00\x00\x80", 8)},
      {0x12345, "odd type"},
      {REG_SZ, sz("\x81\x8D\x8F\x90\x9D\xFF back\\slash \"q\"")},
  };
  for (std::size_t i = 0; i < values.size(); ++i) m_store.setValue(cu, "Software\\Bytes", "v" + std::to_string(i), values[i]);
  const Store reread(m_folder.path());
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    const auto got = reread.queryValue(cu, "Software\\Bytes", "v" + std::to_string(i));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(values[i].type, got->type);
    EXPECT_EQ(values[i].data, got->data);
  }
  EXPECT_THROW(m_store.setValue(cu, "Software\\Bytes", "bad\nname", {REG_SZ, sz("")}), platform::Error);
}

TEST_F(RegistryStoreTest, TwoProcessesWritingOneRootLoseNothing) {
  constexpr int kEach = 200;
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      Store store(m_folder.path());
      for (int i = 0; i < kEach; ++i) {
        try {
          store.setValue(Root::CurrentUser, "Software\\Shared", "w" + std::to_string(writer) + "_" + std::to_string(i),
                         {REG_DWORD, dword(static_cast<uint32_t>(i))});
        } catch (...) {
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(2u * kEach, m_store.valueNames(Root::CurrentUser, "Software\\Shared").size());
  EXPECT_EQ(dword(kEach - 1), m_store.queryValue(Root::CurrentUser, "Software\\Shared", "w1_199")->data);
}

// A .reg file that sets "gen" in every root, with `padding` bytes of text beside it in each.
std::string everyRoot(const std::string& gen, std::size_t padding) {
  std::string text = "REGEDIT4\r\n";
  for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
    text += std::string("\r\n[") + root + "\\Software\\Import]\r\n\"gen\"=\"" + gen + "\"\r\n";
    if (padding) text += "\"pad\"=\"" + std::string(padding, 'p') + "\"\r\n";
  }
  return text;
}

std::vector<std::string> gens(const Store& store) {
  std::vector<std::string> out;
  for (Root r : {Root::ClassesRoot, Root::CurrentUser, Root::LocalMachine}) {
    const auto v = store.queryValue(r, "Software\\Import", "gen");
    out.push_back(v ? v->data : "none");
  }
  return out;
}

// Names in the store's folder that are neither a root file nor a lock file.
std::vector<std::string> strays(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.size() < 4 || (name.substr(name.size() - 4) != ".reg" && name.substr(name.size() - 5) != ".lock"))
      out.push_back(name);
  }
  return out;
}

TEST_F(RegistryStoreTest, ImportThatFailsHalfWayChangesNoRoot) {
  m_store.importFile(m_folder.write("old.reg", everyRoot("old", 0)));
  // HKEY_CLASSES_ROOT's new file fits under the limit, HKEY_CURRENT_USER's does not: as a disk
  // that fills up after the first root.
  const std::string big = m_folder.write("new.reg", everyRoot("new", 0) +
                                                        "\r\n[HKEY_CURRENT_USER\\Software\\Big]\r\n\"pad\"=\"" +
                                                        std::string(2 * 1024 * 1024, 'p') + "\"\r\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit{1024 * 1024, 1024 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      Store(m_folder.path()).importFile(big);
    } catch (const platform::Error& e) {
      ::_exit(e.number() & 0xFF);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0) << "the import did not fail";
  EXPECT_EQ(gens(m_store), (std::vector<std::string>{sz("old"), sz("old"), sz("old")}));
  EXPECT_FALSE(m_store.keyExists(Root::CurrentUser, "Software\\Big"));
  EXPECT_EQ(strays(m_folder.path()), std::vector<std::string>{});  // no temporary left behind
}

TEST_F(RegistryStoreTest, ImportKilledAtAnyPointLeavesEveryRootFromOneImport) {
  const std::string folder = m_folder.path() + "/store";
  Store store(folder);
  const std::string files[] = {m_folder.write("a.reg", everyRoot("A", 200 * 1024)),
                               m_folder.write("b.reg", everyRoot("B", 200 * 1024))};
  store.importFile(files[0]);
  int mixed = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Store mine(folder);
      for (int k = round;; ++k) mine.importFile(files[k % 2]);
    }
    ::usleep(static_cast<useconds_t>(2000 + (round * 7919) % 30000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The next use of the store completes or drops what the killed import left.
    const auto seen = gens(store);
    if (!(seen[0] == seen[1] && seen[1] == seen[2])) ++mixed;
    EXPECT_TRUE(seen[0] == sz("A") || seen[0] == sz("B"));
  }
  EXPECT_EQ(mixed, 0);
  // The next import in the folder finds no stray temporary or intent record beside the roots.
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find(".~") != std::string::npos) std::filesystem::last_write_time(e.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  store.importFile(files[0]);
  EXPECT_EQ(strays(folder), std::vector<std::string>{});
}

TEST_F(RegistryStoreTest, NextUseCompletesAnImportKilledAfterItsRecord) {
  // The state a kill leaves between the record and the last rename: HKEY_CLASSES_ROOT already
  // renamed, HKEY_CURRENT_USER's new file still beside the old one.
  m_store.importFile(m_folder.write("old.reg", everyRoot("old", 0)));
  test::TempFolder staging;
  Store fresh(staging.path());
  fresh.importFile(staging.write("new.reg", everyRoot("new", 0)));
  const std::string cr = rootFile(Root::ClassesRoot), cu = rootFile(Root::CurrentUser);
  const std::string crTemp = m_folder.file(".HKEY_CLASSES_ROOT.reg.~Kill1a");
  const std::string cuTemp = m_folder.file(".HKEY_CURRENT_USER.reg.~Kill3d");
  std::filesystem::copy_file(staging.file("HKEY_CLASSES_ROOT.reg"), crTemp);
  std::filesystem::copy_file(staging.file("HKEY_CURRENT_USER.reg"), cuTemp);
  // The record as the import writes it: each temporary and the file it replaces, as they are.
  const auto pairOf = [](const std::string& temp, const std::string& target) {
    struct stat t {}, g {};
    EXPECT_EQ(::lstat(temp.c_str(), &t), 0);
    EXPECT_EQ(::lstat(target.c_str(), &g), 0);
    const auto ns = [](const struct stat& st) { return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec; };
    return platform::detail::CommitPair{temp, target, t.st_ino, t.st_size, ns(t), g.st_ino, g.st_size, ns(g)};
  };
  {
    platform::detail::CommitJournal journal;
    journal.begin({pairOf(crTemp, cr), pairOf(cuTemp, cu)});
    ASSERT_EQ(::rename(crTemp.c_str(), cr.c_str()), 0);
    journal.release();  // the import killed here
  }
  EXPECT_EQ(gens(m_store), (std::vector<std::string>{sz("new"), sz("new"), sz("old")}));
  EXPECT_FALSE(recordLeft(m_folder.path()));
  EXPECT_FALSE(std::filesystem::exists(cuTemp));

  // Killed before its record: the new files are leftovers and every root stays as it was.
  std::filesystem::copy_file(staging.file("HKEY_LOCAL_MACHINE.reg"), m_folder.file(".HKEY_LOCAL_MACHINE.reg.~Kill4e"));
  EXPECT_EQ(gens(m_store), (std::vector<std::string>{sz("new"), sz("new"), sz("old")}));
}

TEST_F(RegistryStoreTest, ARecordWhoseRootChangedSinceIsDroppedNotCompleted) {
  // Killed after its record, before any rename; then another program rewrote HKEY_CURRENT_USER.
  // Completing would put the killed import's root over that program's: the record is dropped.
  m_store.importFile(m_folder.write("old.reg", everyRoot("old", 0)));
  test::TempFolder staging;
  Store(staging.path()).importFile(staging.write("new.reg", everyRoot("new", 0)));
  const std::string cr = rootFile(Root::ClassesRoot), cu = rootFile(Root::CurrentUser);
  const std::string crTemp = m_folder.file(".HKEY_CLASSES_ROOT.reg.~Drop1a");
  const std::string cuTemp = m_folder.file(".HKEY_CURRENT_USER.reg.~Drop3d");
  std::filesystem::copy_file(staging.file("HKEY_CLASSES_ROOT.reg"), crTemp);
  std::filesystem::copy_file(staging.file("HKEY_CURRENT_USER.reg"), cuTemp);
  const auto pairOf = [](const std::string& temp, const std::string& target) {
    struct stat t {}, g {};
    EXPECT_EQ(::lstat(temp.c_str(), &t), 0);
    EXPECT_EQ(::lstat(target.c_str(), &g), 0);
    const auto ns = [](const struct stat& st) { return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec; };
    return platform::detail::CommitPair{temp, target, t.st_ino, t.st_size, ns(t), g.st_ino, g.st_size, ns(g)};
  };
  {
    platform::detail::CommitJournal journal;
    journal.begin({pairOf(crTemp, cr), pairOf(cuTemp, cu)});
    journal.release();
  }
  Store(staging.path()).setValue(Root::CurrentUser, "Software\\Import", "gen", {REG_SZ, sz("other")});
  std::filesystem::remove(cu);
  std::filesystem::copy_file(staging.file("HKEY_CURRENT_USER.reg"), cu);
  EXPECT_EQ(gens(m_store), (std::vector<std::string>{sz("old"), sz("other"), sz("old")}));
  EXPECT_FALSE(recordLeft(m_folder.path()));
}

TEST(RegistryRootNames, LongAndShortNames) {
  using platform::registry::rootFromName;
  EXPECT_EQ(Root::CurrentUser, rootFromName("HKEY_CURRENT_USER"));
  EXPECT_EQ(Root::CurrentUser, rootFromName("hkcu"));
  EXPECT_EQ(Root::LocalMachine, rootFromName("HKLM"));
  EXPECT_EQ(Root::ClassesRoot, rootFromName("HKEY_CLASSES_ROOT"));
  EXPECT_FALSE(rootFromName("HKEY_USERS").has_value());
  EXPECT_FALSE(rootFromName("").has_value());
  EXPECT_EQ("HKEY_LOCAL_MACHINE", platform::registry::rootName(Root::LocalMachine));
}

}  // namespace
