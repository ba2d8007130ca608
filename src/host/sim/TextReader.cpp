#include "host/sim/TextReader.h"

#include "platform/AnsiText.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/LineBreak.h"

namespace host::sim {

std::vector<std::string> splitLines(const std::string& text) {
  const std::string_view end = platform::lineBreakOf(text);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find(end, start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

void TextReader::OpenFile(const std::string& path) {
  std::vector<std::string> lines = splitLines(platform::decodeTextFile(platform::readRegularFile(path, platform::kMaxTextFileBytes)));
  m_lines = std::move(lines);
  m_next = 0;
  m_open = true;
}

platform::Fields TextReader::ReadLine() {
  if (!m_open) throw platform::makeError(platform::Failure::InvalidArgument, "no text file is open");
  if (m_next >= m_lines.size()) return platform::Fields({std::string()});
  const std::string& line = m_lines[m_next++];
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      fields.push_back(line.substr(start));
      break;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  return platform::Fields(std::move(fields));
}

int32_t TextReader::AtEnd() { return m_next >= m_lines.size() ? -1 : 0; }

void TextReader::CloseFile() {
  m_open = false;
  m_lines.clear();
  m_next = 0;
}

}  // namespace host::sim
