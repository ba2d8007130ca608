#include "host/sim/TextReader.h"

#include <cstring>

#include "platform/AnsiText.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/LineBreak.h"

namespace host::sim {

void TextReader::OpenFile(const std::string& path) {
  // The text is kept whole and its lines found once: a table of thousands of rows then costs no
  // allocation per line, and its fields are views into it.
  std::string text = platform::readRegularFile(path, platform::kMaxTextFileBytes);
  // The text of the file as decodeTextFile gives it, without a copy of a file that needs none.
  // A UTF-8 file with stray ANSI bytes still gives valid UTF-8, the text every export writes.
  if (platform::startsWithUtf8Bom(text)) text = platform::utf8WithAnsiStrays(std::string_view(text).substr(platform::kUtf8Bom.size()));
  else if (platform::holdsHighBytes(text)) text = platform::ansiToUtf8(text);
  const std::string_view end = platform::lineBreakOf(text);
  // Each line's start, then one past the last line's end (as if a line end followed it).
  std::vector<std::size_t> lines{0};
  if (!text.empty()) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    for (std::size_t at = 0;; ++at) {
      const void* hit = std::memchr(data + at, end[0], size - at);
      if (!hit) break;
      at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      if (end.size() == 2 && (at + 1 == size || data[at + 1] != '\n')) continue;  // a lone CR is text
      at += end.size() - 1;
      lines.push_back(at + 1);
      if (at + 1 == size) break;
    }
    if (lines.back() != size) lines.push_back(size + end.size());
  }
  m_text = std::make_shared<const std::string>(std::move(text));
  m_lines = std::move(lines);
  m_lineEnd = end.size();
  m_next = 0;
  m_open = true;
}

platform::Fields TextReader::ReadLine() {
  if (!m_open) throw platform::makeError(platform::Failure::InvalidArgument, "no text file is open");
  platform::Fields fields(m_text);
  if (m_next + 1 >= m_lines.size()) {
    fields.add({});
    return fields;
  }
  const std::size_t from = m_lines[m_next];
  const std::string_view line(m_text->data() + from, m_lines[m_next + 1] - m_lineEnd - from);
  ++m_next;
  platform::splitAtTabs(line, [&fields](std::string_view field) { fields.add(field); });
  return fields;
}

int32_t TextReader::AtEnd() { return m_next + 1 >= m_lines.size() ? -1 : 0; }

void TextReader::CloseFile() {
  // Fields handed out keep their own share of the text.
  m_open = false;
  m_text.reset();
  m_lines.clear();
  m_next = 0;
}

}  // namespace host::sim
