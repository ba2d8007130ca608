#pragma once
// Characters of UTF-8 text as the readers of our files and exports take them: where a valid
// character starts, and which characters are controls.

#include <cstddef>
#include <string_view>

namespace platform {

/// U+FFFD, the character written in place of a byte that starts no valid UTF-8 character.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

/// The length (1 to 4) of the valid UTF-8 character that starts `text`; 0 when its first byte
/// starts none (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
std::size_t utf8CharLength(std::string_view text);

/// The length of the control character that starts `text`, 0 for none: an ASCII one (U+0000 to
/// U+001F, U+007F), a C1 one (U+0080 to U+009F, next line among them) or the line and paragraph
/// separators U+2028 and U+2029, which some readers take as line ends.
std::size_t controlCharLength(std::string_view text);

}  // namespace platform
