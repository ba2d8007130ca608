#pragma once
// UTF-8 and UTF-16 text: one character decoded and encoded, the conversions between the two, and
// the characters that read as blanks or as controls. Every reader of UTF-8 by character uses it.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// What a malformed sequence reads as.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// One character of UTF-8 text.
struct Utf8Char {
  char32_t code;       ///< its code point; U+FFFD for a malformed sequence
  std::size_t length;  ///< its bytes; for a malformed sequence those that began a character (at least 1)
  bool valid;          ///< false for a stray or illegal byte, a cut, overlong or surrogate form, or beyond U+10FFFF
};

/// The character that starts at byte `i` (below text.size()). A malformed sequence covers the
/// longest beginning of a well-formed one (the Unicode standard's "maximal subpart"): the ANSI
/// converter writes one "?" for it; the exports, the map's SVG and UTF-16 pass one byte over and
/// show a U+FFFD for each byte, as they always did. Inline: the text and plot paths call it for
/// every character past ASCII.
inline Utf8Char utf8CharAt(std::string_view text, std::size_t i) noexcept {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t code = 0;
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, 1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) return {kReplacementCharacter, k, false};
    const auto next = static_cast<unsigned char>(text[i + k]);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return {kReplacementCharacter, k, false};
    code = (code << 6) | (next & 0x3Fu);
  }
  return {code, length, true};
}

/// The last character of `text` (not empty), read back from its end: a byte that ends no
/// well-formed character is a malformed one of its own.
Utf8Char lastUtf8Char(std::string_view text) noexcept;

/// True when every byte of `text` belongs to a well-formed character.
bool isValidUtf8(std::string_view text) noexcept;

/// Appends the UTF-8 form of `code` (at most U+10FFFF).
void appendUtf8(std::string& out, char32_t code);

/// UTF-16 code units (no byte-order mark) to UTF-8. A lone surrogate or a cut last byte becomes
/// U+FFFD and sets `broken`.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian, bool& broken);
/// UTF-8 to UTF-16LE code units; each byte that starts no character becomes U+FFFD.
std::string utf8ToUtf16le(std::string_view text);

/// A character that shows as a space or as nothing: the ASCII white space (blank, TAB, the line
/// ends, vertical tab, form feed), the no-break space, the ogham space mark, the Mongolian vowel
/// separator, the typographic spaces U+2000 to U+200A, the zero width space, the narrow no-break
/// space, the medium mathematical space, the word joiner, the ideographic space and the
/// byte-order mark (a zero width no-break space).
bool isBlankCharacter(char32_t code) noexcept;
/// A control character: ASCII's (below U+0020, and DEL), C1's (U+0080 to U+009F, next line among
/// them), and the line and paragraph separators U+2028 and U+2029.
bool isControlCharacter(char32_t code) noexcept;

/// A character that XML 1.0 may hold, escaped or not: TAB, the line ends, and every code point
/// from U+0020 on but U+FFFE and U+FFFF (well-formed UTF-8, which XML readers refuse).
bool isXmlCharacter(char32_t code) noexcept;

}  // namespace platform
