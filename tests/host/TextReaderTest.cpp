#include "host/sim/TextReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "host/sim/Components.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"

namespace host::sim {
namespace {

std::shared_ptr<host::DelimitedTextReader> reader() {
  registerComponents();
  return platform::com::queryFace<host::DelimitedTextReader>(
      platform::com::createInstance(host::kDelimitedTextReaderProgId));
}

// Every line of the file as the caller walks it: ReadLine until AtEnd is -1.
std::vector<std::vector<std::string>> readAll(host::DelimitedTextReader& r, const std::string& path) {
  r.OpenFile(path);
  std::vector<std::vector<std::string>> lines;
  while (r.AtEnd() != -1) lines.push_back(r.ReadLine().values());
  r.CloseFile();
  return lines;
}

using Lines = std::vector<std::vector<std::string>>;

TEST(TextReader, SplitsLinesAndFields) {
  test::ScopedVelmoraHome home;
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  };
  const Case cases[] = {
      {"crlf", "Row\tUse\r\n1\t1\r\n", {{"Row", "Use"}, {"1", "1"}}},
      {"lf, no final end", "a\tb\nc", {{"a", "b"}, {"c"}}},
      {"trailing tab keeps its empty field", "a\tb\t\r\n", {{"a", "b", ""}}},
      {"empty line", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
      {"empty fields", "\t\t\n", {{"", "", ""}}},
      {"lone CR stays text", "a\rb\n", {{"a\rb"}}},
      // The line ends of the plug-in's own reader, so that the editor and the run see one table.
      {"cr only", "a\tb\rc\r", {{"a", "b"}, {"c"}}},
      {"lone LF in a CR LF file stays text", "a\r\nb\nc\r\n", {{"a"}, {"b\nc"}}},
      {"CR before the CR LF stays text", "a\r\r\nb", {{"a\r"}, {"b"}}},
      {"CR last in a CR LF file stays text", "a\r\nb\r", {{"a"}, {"b\r"}}},
      {"empty last line", "a\r\n\r\n", {{"a"}, {""}}},
      {"ansi to utf-8", "Glucuronid\xe9\t\x80\r\n", {{"Glucuronid\xc3\xa9", "\xe2\x82\xac"}}},
      // The file is kept as read when no byte is above 127: one in its last byte, past the steps
      // of eight bytes, or in its eighth, still converts the whole text.
      {"ansi, last byte", "1\t1\t1\tO\t1.000\tT\r\n2\t1\t1\tO\t2.000\tT\xe9", {{"1", "1", "1", "O", "1.000", "T"}, {"2", "1", "1", "O", "2.000", "T\xc3\xa9"}}},
      {"ansi, eighth byte", "1234567\x80\r\n", {{"1234567\xe2\x82\xac"}}},
      {"ascii after the mark", "\xEF\xBB\xBF" "a\tb\r\n", {{"a", "b"}}},
      // The sibling tool's file saved as UTF-8 with its byte-order mark: no mark in the first field.
      {"utf-8 after the mark", "\xEF\xBB\xBF" "Row\tName\r\n1\t\xce\xb2-Oxidation \xd0\x98\r\n",
       {{"Row", "Name"}, {"1", "\xce\xb2-Oxidation \xd0\x98"}}},
      // Added to by an ANSI editor: the stray byte reads as Windows-1252, the text stays UTF-8.
      {"ansi byte after the mark", "\xEF\xBB\xBF" "1\tcaf\xe9 \xce\xb2\r\n", {{"1", "caf\xc3\xa9 \xce\xb2"}}},
      {"only the mark", "\xEF\xBB\xBF", {}},
      {"empty file", "", {}},
  };
  auto r = reader();
  for (const auto& c : cases) EXPECT_EQ(readAll(*r, home.folder().write("t.txt", c.bytes)), c.expected) << c.name;
}

TEST(TextReader, AtEndTurnsAfterTheLastLineAndStaysThere) {
  test::ScopedVelmoraHome home;
  auto r = reader();
  r->OpenFile(home.folder().write("t.txt", "x\r\ny\r\n"));
  EXPECT_EQ(r->AtEnd(), 0);
  EXPECT_EQ(r->ReadLine().at(1), "x");
  EXPECT_EQ(r->AtEnd(), 0);
  EXPECT_EQ(r->ReadLine().at(1), "y");
  EXPECT_EQ(r->AtEnd(), -1);
  const platform::Fields past = r->ReadLine();
  EXPECT_EQ(past.values(), std::vector<std::string>{""});
  EXPECT_EQ(r->AtEnd(), -1);
  // Opening again starts over.
  r->OpenFile(home.folder().file("t.txt"));
  EXPECT_EQ(r->ReadLine().at(1), "x");
}

// The fields view the reader's text: they stay whole after the next line, the close, another
// file of the same size (which may take the memory of the first) and the reader's end.
TEST(TextReader, FieldsOutliveTheNextLineTheCloseAndTheReader) {
  test::ScopedVelmoraHome home;
  std::vector<platform::Fields> kept;
  {
    auto r = reader();
    r->OpenFile(home.folder().write("a.txt", "1\tone\r\n2\ttwo\r\n"));
    for (int i = 0; i < 3; ++i) kept.push_back(r->ReadLine());  // the third past the end
    r->CloseFile();
    r->OpenFile(home.folder().write("b.txt", "3\tsix\r\n4\tten\r\n"));
    kept.push_back(r->ReadLine());
  }
  std::vector<std::vector<std::string>> values;
  for (const auto& f : kept) values.push_back(f.values());
  EXPECT_EQ(values, (Lines{{"1", "one"}, {"2", "two"}, {""}, {"3", "six"}}));
}

TEST(TextReader, FailuresOfOpenAndReadingWithoutAFile) {
  test::ScopedVelmoraHome home;
  auto r = reader();
  try {
    r->OpenFile(home.folder().file("missing.txt"));
    FAIL() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::number(platform::Failure::FileNotFound));
  }
  EXPECT_THROW(r->OpenFile(home.path()), platform::Error);  // a folder
  EXPECT_THROW(r->ReadLine(), platform::Error);
  EXPECT_EQ(r->AtEnd(), -1);
}

}  // namespace
}  // namespace host::sim
