#include "settings/TextFileReader.h"

#include <cstdint>
#include <cstring>

#include "platform/AnsiText.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/LineBreak.h"

namespace orvalis {
namespace {

using platform::ScriptFailure;

constexpr std::size_t kUsualFieldCount = 8;

// A TAB that ends the line opens no further field; an empty line gives one empty field.
std::string_view withoutClosingTab(std::string_view line) {
  return !line.empty() && line.back() == '\t' ? line.substr(0, line.size() - 1) : line;
}

}  // namespace

void TextFileReader::SetFile(const std::string& filePath) {
  // A failed load leaves no lines of an earlier file behind.
  m_content.reset();
  m_position = 0;
  m_utf8 = false;
  // The bytes stay in the encoding of the file; TAB, CR and LF are the same bytes in both
  // encodings, so each field of an ANSI file is converted to UTF-8 only when it is handed out.
  std::string content = platform::readRegularFile(filePath, platform::kMaxTextFileBytes);
  // A file behind the UTF-8 mark is UTF-8 already; the mark itself is no text.
  const bool utf8 = platform::startsWithUtf8Bom(content);
  if (content.size() == (utf8 ? platform::kUtf8Bom.size() : 0))
    throw platform::Error(platform::number(ScriptFailure::EmptyFile), "The file could not be read.");
  const std::string_view lineEnd = platform::lineBreakOf(content);
  m_content = std::make_shared<const std::string>(std::move(content));
  m_utf8 = utf8;
  m_position = utf8 ? platform::kUtf8Bom.size() : 0;
  m_crLf = lineEnd.size() == 2;
  m_lineEnd = lineEnd.front();
}

bool TextFileReader::MoreLines() const { return m_content && m_position < m_content->size(); }

platform::Fields TextFileReader::ReadNextLine() {
  if (!MoreLines())
    throw platform::Error(platform::number(ScriptFailure::NoMoreLines), "There are no more lines in the text file.");
  const char* text = m_content->data();
  const std::size_t size = m_content->size();

  // The line ends at the first CR LF (or the file's lone line end); any other CR or LF is
  // ordinary text.
  std::size_t end = m_position;
  for (;;) {
    const void* cr = std::memchr(text + end, m_lineEnd, size - end);
    if (!cr) {
      end = size;
      break;
    }
    end = static_cast<std::size_t>(static_cast<const char*>(cr) - text);
    if (!m_crLf || (end + 1 < size && text[end + 1] == '\n')) break;
    ++end;
  }
  const std::size_t from = m_position;
  m_position = end + (m_crLf ? 2 : 1);

  const std::string_view line(text + from, end - from);
  // A line of ASCII (or of a UTF-8 file) is handed out as views into the file's text; an ANSI
  // line with a byte above 127 as converted texts.
  if (!m_utf8 && platform::holdsHighBytes(line)) return convertedFields(line);
  platform::Fields fields(m_content);
  platform::splitAtTabs(withoutClosingTab(line), [&fields](std::string_view field) { fields.add(field); });
  return fields;
}

platform::Fields TextFileReader::convertedFields(std::string_view line) {
  std::vector<std::string> fields;
  fields.reserve(kUsualFieldCount);
  platform::splitAtTabs(withoutClosingTab(line), [&fields](std::string_view field) {
    if (platform::holdsHighBytes(field)) fields.push_back(platform::ansiToUtf8(field));
    else fields.emplace_back(field);  // built in place: no copy of a converted string
  });
  return platform::Fields(std::move(fields));
}

}  // namespace orvalis
