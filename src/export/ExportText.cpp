#include "export/ExportText.h"

#include "platform/Unicode.h"

namespace orvalis {

void AppendExportText(std::string& out, std::string_view text) {
  while (!text.empty()) {
    // Printable ASCII, nearly every name, goes as it is.
    std::size_t plain = 0;
    while (plain < text.size() && static_cast<unsigned char>(text[plain]) - 0x20u < 0x5Fu) ++plain;
    out.append(text.substr(0, plain));
    text.remove_prefix(plain);
    if (text.empty()) break;
    const platform::Utf8Char c = platform::utf8CharAt(text, 0);
    if (c.valid && platform::isControlCharacter(c.code)) {
      out += ' ';
    } else if (c.valid && platform::isXmlCharacter(c.code)) {
      out.append(text.substr(0, c.length));
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD for each byte that starts no character, and for U+FFFE, U+FFFF
    }
    text.remove_prefix(c.valid ? c.length : 1);
  }
}

std::string ExportText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendExportText(out, text);
  return out;
}

}  // namespace orvalis
