#pragma once
// Text as every export writes it: valid UTF-8 on one line, whatever a name or a table held.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvalis {

/// The most bytes export text takes per byte of its source (a stray byte becomes U+FFFD).
inline constexpr std::size_t kExportTextGrowth = 3;

/// Appends `text` to `out` as valid UTF-8 without control characters: a control character (TAB
/// and line ends among them, which would split a TSV row, a CSV record or come back from an XML
/// attribute as a line break) becomes a blank, a byte that starts no valid UTF-8 character (a name
/// given in another encoding) becomes U+FFFD, and so do U+FFFE and U+FFFF, which TraML cannot hold.
void AppendExportText(std::string& out, std::string_view text);

/// The same, written at `out`, which has room for kExportTextGrowth * text.size() bytes; returns
/// the end of what it wrote.
char* WriteExportText(char* out, std::string_view text);

inline constexpr uint64_t kEveryByte = 0x0101010101010101u;

/// Whether any of the eight bytes of `word` lies outside printable ASCII (0x20 to 0x7E): a byte
/// below 0x20 borrows into its high bit, one at 0x7F or above has it set or carries into it, so
/// the answer is exact as to whether any byte is one, not as to which.
inline bool HasNonPrintable(uint64_t word) {
  return ((((word - 0x20 * kEveryByte) & ~word) | (word + kEveryByte) | word) & (0x80 * kEveryByte)) != 0;
}

/// Whether any of the eight bytes of `word` is `byte`.
inline bool HasByte(uint64_t word, char byte) {
  const uint64_t x = word ^ (static_cast<unsigned char>(byte) * kEveryByte);
  return ((x - kEveryByte) & ~x & (0x80 * kEveryByte)) != 0;
}

/// The same, as a new text.
std::string ExportText(std::string_view text);

}  // namespace orvalis
