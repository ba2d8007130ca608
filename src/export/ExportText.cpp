#include "export/ExportText.h"

#include <cstdint>
#include <cstring>

#include "platform/Unicode.h"

namespace orvalis {

char* WriteExportText(char* out, std::string_view text) {
  // Printable ASCII, nearly every name, goes as it is, copied as it is checked, eight bytes at a
  // time: a field is a few dozen bytes (bench_exports: a call per field to copy it cost more
  // than the copy, a byte at a time a tenth of the export's time).
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    for (uint64_t word; end - p >= 8; p += 8, out += 8) {
      std::memcpy(&word, p, 8);
      if (HasNonPrintable(word)) break;
      std::memcpy(out, &word, 8);
    }
    while (p != end && static_cast<unsigned char>(*p) - 0x20u < 0x5Fu) *out++ = *p++;
    if (p == end) break;
    const platform::Utf8Char c = platform::utf8CharAt(text, static_cast<std::size_t>(p - text.data()));
    if (c.valid && platform::isControlCharacter(c.code)) {
      *out++ = ' ';
    } else if (c.valid && platform::isXmlCharacter(c.code)) {
      std::memcpy(out, p, c.length);
      out += c.length;
    } else {
      std::memcpy(out, "\xEF\xBF\xBD", 3);  // U+FFFD for each byte that starts no character, and for U+FFFE, U+FFFF
      out += 3;
    }
    p += c.valid ? c.length : 1;
  }
  return out;
}

namespace {

bool printable(std::string_view text) {
  std::size_t i = 0;
  for (uint64_t word; text.size() - i >= 8; i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (HasNonPrintable(word)) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) - 0x20u >= 0x5Fu) return false;
  return true;
}

}  // namespace

void AppendExportText(std::string& out, std::string_view text) {
  // Nearly every name is printable ASCII and goes as it is, without room for the worst case
  // (TraML's attributes: a short name keeps within the string's own room).
  if (printable(text)) {
    out.append(text);
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + kExportTextGrowth * text.size());
  out.resize(static_cast<std::size_t>(WriteExportText(out.data() + start, text) - out.data()));
}

std::string ExportText(std::string_view text) {
  std::string out;
  AppendExportText(out, text);
  return out;
}

}  // namespace orvalis
