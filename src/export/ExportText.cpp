#include "export/ExportText.h"

#include "platform/Utf8Text.h"

namespace orvalis {

void AppendExportText(std::string& out, std::string_view text) {
  while (!text.empty()) {
    // Printable ASCII, nearly every name, goes as it is.
    std::size_t plain = 0;
    while (plain < text.size() && static_cast<unsigned char>(text[plain]) - 0x20u < 0x5Fu) ++plain;
    out.append(text.substr(0, plain));
    text.remove_prefix(plain);
    if (text.empty()) break;
    if (const std::size_t control = platform::controlCharLength(text)) {
      out += ' ';
      text.remove_prefix(control);
    } else if (const std::size_t character = platform::utf8CharLength(text)) {
      out.append(text.substr(0, character));
      text.remove_prefix(character);
    } else {
      out += platform::kReplacementCharacter;
      text.remove_prefix(1);
    }
  }
}

std::string ExportText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendExportText(out, text);
  return out;
}

}  // namespace orvalis
