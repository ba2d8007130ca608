#include "common/MDialogUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/CommonFuct.h"
#include "platform/AnsiText.h"
#include "platform/Error.h"
#include "support/TempFolder.h"

namespace {

using test::TempFolder;

TEST(MDialogUtils, AppendedLinesAreFieldsJoinedByTabEndedByCrLf) {
  struct Row {
    std::vector<std::string> fields;
    std::string bytes;
  };
  const Row rows[] = {
      {{"a", "b", "c"}, "a\tb\tc\r\n"},
      {{"a"}, "a\r\n"},
      {{}, "\r\n"},
      {{"a", "", "c"}, "a\t\tc\r\n"},
      {{"", ""}, "\t\r\n"},
      {{" a ", "\"q\""}, " a \t\"q\"\r\n"},        // no trimming, no quoting
      {{"caf\u00E9", "\u20AC5"}, "caf\xE9\t\x80" "5\r\n"},  // written in the ANSI code page
  };
  for (const Row& r : rows) {
    TempFolder dir;
    std::string path = dir.write("t.txt", "old line\r\n");
    MDialogUtils::AppendTabbedLine(path, r.fields);
    EXPECT_EQ(TempFolder::read(path), "old line\r\n" + r.bytes);
    EXPECT_EQ(MDialogUtils::TabbedLine(r.fields), platform::ansiToUtf8(r.bytes));  // UTF-8 until the file is written
  }
}

TEST(MDialogUtils, AppendedTextThatTheCodePageLacksIsKeptAsUtf8) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Row {
    const char* name;
    std::optional<std::string> before;  // none: no file yet
    std::string field;
    std::string after;
  };
  const Row rows[] = {
      {"new file, Cyrillic", std::nullopt, "\u041C\u0435\u0442", bom + "\u041C\u0435\u0442\r\n"},
      {"new file, ANSI", std::nullopt, "caf\u00E9", "caf\xE9\r\n"},
      {"ANSI file, ANSI line", "x\r\n", "caf\u00E9", "x\r\ncaf\xE9\r\n"},
      {"ANSI file becomes UTF-8 whole", "old \xE9\r\n", "\u4E2D \u03B2", bom + "old \u00E9\r\n\u4E2D \u03B2\r\n"},
      {"UTF-8 file stays UTF-8", bom + "a\r\n", "caf\u00E9", bom + "a\r\ncaf\u00E9\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempFolder dir;
    const std::string path = r.before ? dir.write("t.txt", *r.before) : dir.file("t.txt");
    MDialogUtils::AppendTabbedLine(path, {r.field});
    EXPECT_EQ(TempFolder::read(path), r.after);
  }
}

TEST(MDialogUtils, AppendCreatesTheFileAndLabelValueLinesFollow) {
  TempFolder dir;
  std::string path = dir.file("settings.txt");
  CommonFuct::AppendLabelValueLine("Parent Mass", "445.25", path);
  CommonFuct::AppendLabelValueLine("Method Name", "", path);
  MDialogUtils::AppendTabbedLine(path, {"x", "y", "z"});
  EXPECT_EQ(TempFolder::read(path), "Parent Mass\t445.25\r\nMethod Name\t\r\nx\ty\tz\r\n");
}

TEST(MDialogUtils, AppendFailuresReachTheCallerAndWriteNothing) {
  TempFolder dir;
  const std::string noFolder = dir.file("missing/t.txt");
  try {
    MDialogUtils::AppendTabbedLine(noFolder, {"a"});
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 76);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
  try {
    CommonFuct::AppendLabelValueLine("a", "b", dir.path());
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 75);
  }
}

TEST(MDialogUtils, FileExists) {
  TempFolder dir;
  const std::string empty = dir.write("empty.dam", "");
  const std::string full = dir.write("full.dam", "x");
  struct Row {
    std::string path;
    bool exists;
  };
  const Row rows[] = {
      {empty, true},
      {full, true},
      {"", false},
      {dir.file("missing.dam"), false},
      {dir.file("no-folder/x.dam"), false},
      {full + "/x.dam", false},
      {dir.path(), false},
      {dir.path() + "/", false},
      {full + std::string("\0.bak", 5), false},  // not full.dam, though the system would stop at the zero
  };
  for (const Row& r : rows) EXPECT_EQ(MDialogUtils::FileExists(r.path), r.exists) << r.path;
}

TEST(MDialogUtils, GetPathDirectory) {
  const std::pair<std::string, std::string> rows[] = {
      {"/a/b/c.dam", "/a/b/"},
      {"c.dam", ""},
      {"/a/b/", "/a/b/"},
      {"", ""},
      {"/", "/"},
      {"/c.dam", "/"},
      {"a//b", "a//"},
      {"C:\\x\\y.dam", ""},  // a backslash is not a separator here
  };
  for (const auto& [path, folder] : rows) EXPECT_EQ(MDialogUtils::GetPathDirectory(path), folder) << path;
}

}  // namespace
