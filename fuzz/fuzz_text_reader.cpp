// Feeds arbitrary bytes to the text line reader through a file and checks what it hands out.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ScratchFolder.h"
#include "platform/AnsiText.h"
#include "platform/Error.h"
#include "platform/LineBreak.h"
#include "settings/TextFileReader.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

const std::string& scratchFile() {
  static const std::string path = fuzz::scratchFolder("text_reader") + "/input.txt";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(platform::utf8ToAnsi(platform::ansiToUtf8(bytes)) == bytes, "code page round trip");

  const std::string& path = scratchFile();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    std::abort();
  }

  orvalis::TextFileReader reader;
  try {
    reader.SetFile(path);
  } catch (const platform::Error& e) {
    check(platform::decodeTextFile(bytes).empty() && e.number() == 44, "only an empty file fails to load");
    check(!reader.MoreLines(), "no lines after a failed load");
    return 0;
  }
  // The text as the reader sees it: ANSI converted, or UTF-8 after the byte-order mark.
  const std::string text = platform::decodeTextFile(bytes);
  check(!text.empty(), "an empty file loads");
  check(platform::decodeTextFile(platform::encodeTextFile(text)) == text, "whole-file round trip");
  // The file's own line end: CR LF where it holds one, else LF, else CR (CR and LF are the same
  // bytes before and after the conversion).
  const std::string_view lineEnd = platform::lineBreakOf(text);
  std::size_t lineEnds = 0;
  for (std::size_t at = text.find(lineEnd); at != std::string::npos; at = text.find(lineEnd, at + lineEnd.size()))
    ++lineEnds;

  // Put the lines back together: fields joined by TAB, lines by the line end. Only TABs that
  // ended a line are lost, so the rebuilt text must match the original with those TABs dropped.
  std::string rebuilt, expected;
  std::size_t lines = 0;
  while (reader.MoreLines()) {
    platform::Fields fields = reader.ReadNextLine();
    check(fields.count() >= 1, "at least one field");
    if (lines > 0) rebuilt += lineEnd;
    for (std::size_t i = 1; i <= fields.count(); ++i) {
      const std::string_view field = fields.at(i);
      check(field.find('\t') == std::string::npos, "no TAB inside a field");
      check(field.find(lineEnd) == std::string::npos, "no line end inside a field");
      if (i > 1) rebuilt += '\t';
      rebuilt += field;
    }
    ++lines;
    check(lines <= lineEnds + 1, "no more lines than line ends");
  }
  {
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
      std::size_t end = text.find(lineEnd, start);
      bool last = end == std::string::npos;
      if (last) end = text.size();
      if (last && start == text.size() && !first) break;  // a final line end opens no line
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\t') line.pop_back();
      if (!first) expected += lineEnd;
      expected += line;
      first = false;
      if (last) break;
      start = end + lineEnd.size();
    }
  }
  check(rebuilt == expected, "lines and fields rebuild the text");

  try {
    reader.ReadNextLine();
    check(false, "a read past the end fails");
  } catch (const platform::Error& e) {
    check(e.number() == 1, "error 1 at the end");
  }
  return 0;
}
