#include "settings/TextFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Error.h"
#include "support/TempFolder.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;
using test::TempFolder;

/// Reads every line the way the settings reader does: MoreLines before each ReadNextLine.
Lines readAll(orvalis::TextFileReader& reader) {
  Lines lines;
  while (reader.MoreLines()) {
    platform::Fields f = reader.ReadNextLine();
    EXPECT_GE(f.count(), 1u);
    lines.push_back(f.values());
  }
  return lines;
}

int errorOf(orvalis::TextFileReader& reader, const std::string& path, std::string* description = nullptr) {
  try {
    reader.SetFile(path);
  } catch (const platform::Error& e) {
    if (description) *description = e.description();
    return e.number();
  }
  return 0;
}

TEST(TextFileReader, SplitsLinesAtCrLfAndFieldsAtTab) {
  using namespace std::string_literals;
  struct Row {
    std::string bytes;
    Lines lines;
  };
  const Row rows[] = {
      {"a\tb\r\nc", {{"a", "b"}, {"c"}}},
      {"a\t\tb", {{"a", "", "b"}}},
      {"\ta", {{"", "a"}}},
      {"a\t", {{"a"}}},
      {"a\t\t", {{"a", ""}}},
      {"\t", {{""}}},
      {"a\r\n", {{"a"}}},
      {"a\r\n\r\n", {{"a"}, {""}}},
      {"\r\n", {{""}}},
      {"a\r\n\r\nb", {{"a"}, {""}, {"b"}}},
      {"a\nb\rc\r\n", {{"a\nb\rc"}}},       // in a CR LF file, lone LF and CR are text
      {"a\r\r\nb\n", {{"a\r"}, {"b\n"}}},
      {"\r\r\n", {{"\r"}}},
      // A file without any CR LF ends its lines as another system's editor saved them.
      {"t\tu\n1\t1\n2\n", {{"t", "u"}, {"1", "1"}, {"2"}}},
      {"t\tu\r1\t1\r2", {{"t", "u"}, {"1", "1"}, {"2"}}},
      {"a\rb\nc\n\n", {{"a\rb"}, {"c"}, {""}}},  // LF ends the lines, CR stays text
      {"\r", {{""}}},
      {"x\0y\tz"s, {{"x\0y"s, "z"}}},        // NUL bytes are kept
      {"\xE9t\xE9\t\x80\r\n\xFF", {{"\u00E9t\u00E9", "\u20AC"}, {"\u00FF"}}},  // ANSI to UTF-8
      // After the UTF-8 byte-order mark the text is UTF-8 already (bytes that are no UTF-8 kept).
      {"\xEF\xBB\xBF\u041C\u0435\u0442\t\u03B2\r\n\xE9", {{"\u041C\u0435\u0442", "\u03B2"}, {"\xE9"}}},
      {"\xEF\xBB\xBF\r\na", {{""}, {"a"}}},
      {"\xEF\xBB", {{"\u00EF\u00BB"}}},     // two bytes of the mark are ANSI text
  };
  for (const Row& r : rows) {
    TempFolder dir;
    std::string path = dir.write("t.txt", r.bytes);
    orvalis::TextFileReader reader;
    reader.SetFile(path);
    EXPECT_EQ(readAll(reader), r.lines) << r.bytes;

    // The other calling order: read until error 1, which changes nothing.
    reader.SetFile(path);
    Lines lines;
    for (;;) {
      try {
        lines.push_back(reader.ReadNextLine().values());
      } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 1);
        EXPECT_EQ(e.description(), "There are no more lines in the text file.");
        break;
      }
      ASSERT_LE(lines.size(), r.lines.size()) << r.bytes;
    }
    EXPECT_EQ(lines, r.lines) << r.bytes;
    EXPECT_FALSE(reader.MoreLines());
    EXPECT_THROW(reader.ReadNextLine(), platform::Error);
  }
}

TEST(TextFileReader, SetFileFailures) {
  TempFolder dir;
  const std::string plain = dir.write("plain.txt", "a\tb");
  const std::string empty = dir.write("empty.txt", "");
  const std::string onlyMark = dir.write("mark.txt", "\xEF\xBB\xBF");
  struct Row {
    std::string path;
    int number;
  };
  const Row rows[] = {
      {empty, 44},
      {onlyMark, 44},  // the mark alone holds no text
      {dir.file("missing.txt"), 53},
      {dir.file("no-folder/x.txt"), 76},
      {plain + "/x.txt", 76},
      {dir.path(), 75},
  };
  for (const Row& r : rows) {
    orvalis::TextFileReader reader;
    reader.SetFile(plain);  // a failed load must not leave these lines readable
    std::string description;
    EXPECT_EQ(errorOf(reader, r.path, &description), r.number) << r.path;
    if (r.number == 44) EXPECT_EQ(description, "The file could not be read.");
    else EXPECT_NE(description.find(r.path), std::string::npos) << description;
    EXPECT_FALSE(reader.MoreLines()) << r.path;
  }
}

TEST(TextFileReader, NoReadPermission) {
  TempFolder dir;
  ::chmod(dir.path().c_str(), 0755);
  std::string path = dir.write("secret.txt", "a");
  ::chmod(path.c_str(), 0000);
  test::Outcome outcome = test::runWithoutPrivileges([&] {
    orvalis::TextFileReader reader;
    reader.SetFile(path);
  });
  if (!outcome.ran) GTEST_SKIP() << "cannot run as an ordinary user here";
  EXPECT_EQ(outcome.errorNumber, 70);
}

TEST(TextFileReader, SecondSetFileStartsAgainOnTheNewText) {
  TempFolder dir;
  std::string first = dir.write("1.txt", "a\r\nb\r\n");
  std::string second = dir.write("2.txt", "x\ty");
  orvalis::TextFileReader reader;
  reader.SetFile(first);
  EXPECT_EQ(reader.ReadNextLine().values(), std::vector<std::string>{"a"});
  reader.SetFile(second);
  EXPECT_EQ(readAll(reader), (Lines{{"x", "y"}}));
}

// The fields view the reader's text: they stay whole after the next line, another file of the
// same size (which may take the memory of the first) and the reader's end.
TEST(TextFileReader, FieldsOutliveTheNextLineAndTheReader) {
  TempFolder home;
  std::vector<platform::Fields> kept;
  {
    orvalis::TextFileReader reader;
    reader.SetFile(home.write("a.txt", "1\tone\r\n2\ttw\xe9\r\n"));
    kept.push_back(reader.ReadNextLine());
    kept.push_back(reader.ReadNextLine());
    reader.SetFile(home.write("b.txt", "3\tsix\r\n4\tten\r\n"));
    kept.push_back(reader.ReadNextLine());
  }
  std::vector<std::vector<std::string>> values;
  for (const auto& f : kept) values.push_back(f.values());
  EXPECT_EQ(values, (Lines{{"1", "one"}, {"2", "tw\xc3\xa9"}, {"3", "six"}}));
}

TEST(TextFileReader, HundredMegabyteLine) {
  TempFolder dir;
  constexpr std::size_t kSize = 100u * 1024 * 1024;
  std::string bytes(kSize, 'x');
  bytes[10] = '\t';
  bytes[kSize - 3] = '\t';
  bytes[kSize - 2] = '\r';
  bytes[kSize - 1] = '\n';
  std::string path = dir.write("big.txt", bytes);
  bytes.clear();
  bytes.shrink_to_fit();

  orvalis::TextFileReader reader;
  reader.SetFile(path);
  platform::Fields f = reader.ReadNextLine();
  ASSERT_EQ(f.count(), 2u);  // the TAB before CR LF opens no field
  EXPECT_EQ(f.at(1), std::string(10, 'x'));
  EXPECT_EQ(f.at(2).size(), kSize - 3 - 11);
  EXPECT_FALSE(reader.MoreLines());
}

}  // namespace
