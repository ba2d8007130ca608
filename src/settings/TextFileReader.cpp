#include "settings/TextFileReader.h"

#include <cstring>

#include "platform/AnsiText.h"
#include "platform/Error.h"
#include "platform/FileIO.h"

namespace orvalis {
namespace {

constexpr int kErrEmptyFile = 44;
constexpr int kErrNoMoreLines = 1;

}  // namespace

void TextFileReader::SetFile(const std::string& filePath) {
  // A failed load leaves no lines of an earlier file behind.
  m_content.clear();
  m_position = 0;
  m_content = platform::ansiToUtf8(platform::readWholeFile(filePath));
  if (m_content.empty()) throw platform::Error(kErrEmptyFile, "The file could not be read.");
}

bool TextFileReader::MoreLines() const { return m_position < m_content.size(); }

platform::Fields TextFileReader::ReadNextLine() {
  if (!MoreLines()) throw platform::Error(kErrNoMoreLines, "There are no more lines in the text file.");
  const char* text = m_content.data();
  const std::size_t size = m_content.size();

  // The line ends at the next CR LF; a lone CR or LF is ordinary text.
  std::size_t end = m_position;
  for (;;) {
    const void* cr = std::memchr(text + end, '\r', size - end);
    if (!cr) {
      end = size;
      break;
    }
    end = static_cast<std::size_t>(static_cast<const char*>(cr) - text);
    if (end + 1 < size && text[end + 1] == '\n') break;
    ++end;
  }
  const std::size_t start = m_position;
  m_position = end + 2;

  std::vector<std::string> fields;
  if (start == end) {
    fields.emplace_back();
    return platform::Fields(std::move(fields));
  }
  // A TAB that ends the line opens no further field.
  std::size_t from = start;
  while (from < end) {
    const void* tab = std::memchr(text + from, '\t', end - from);
    std::size_t to = tab ? static_cast<std::size_t>(static_cast<const char*>(tab) - text) : end;
    fields.emplace_back(text + from, to - from);
    from = to + 1;
  }
  return platform::Fields(std::move(fields));
}

}  // namespace orvalis
