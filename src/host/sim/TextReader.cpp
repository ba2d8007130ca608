#include "host/sim/TextReader.h"

#include <algorithm>

#include "platform/AnsiText.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/LineBreak.h"

namespace host::sim {

void TextReader::OpenFile(const std::string& path) {
  // The text is kept whole and its lines found once: a table of thousands of rows then costs no
  // allocation per line.
  std::string text = platform::decodeTextFile(platform::readRegularFile(path, platform::kMaxTextFileBytes));
  const std::string_view end = platform::lineBreakOf(text);
  // Each line's start, then one past the last line's end (as if a line end followed it).
  std::vector<std::size_t> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    lines.push_back(start);
    const std::size_t stop = text.find(end, start);
    start = (stop == std::string::npos ? text.size() : stop) + end.size();
  }
  lines.push_back(start);
  m_text = std::move(text);
  m_lines = std::move(lines);
  m_lineEnd = end.size();
  m_next = 0;
  m_open = true;
}

platform::Fields TextReader::ReadLine() {
  if (!m_open) throw platform::makeError(platform::Failure::InvalidArgument, "no text file is open");
  if (m_next + 1 >= m_lines.size()) return platform::Fields({std::string()});
  const std::size_t from = m_lines[m_next];
  const std::string_view line(m_text.data() + from, m_lines[m_next + 1] - m_lineEnd - from);
  ++m_next;
  std::vector<std::string> fields;
  fields.reserve(static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1);
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.emplace_back(line.substr(start));
      break;
    }
    fields.emplace_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  return platform::Fields(std::move(fields));
}

int32_t TextReader::AtEnd() { return m_next + 1 >= m_lines.size() ? -1 : 0; }

void TextReader::CloseFile() {
  m_open = false;
  m_text.clear();
  m_lines.clear();
  m_next = 0;
}

}  // namespace host::sim
