#pragma once
// Advance widths of the picture's font, DejaVu Sans and DejaVu Sans Bold, for Latin, Greek,
// Cyrillic and general punctuation: what the layout's text estimate is built on.

#include <array>
#include <cstdint>
#include <utility>

namespace plot {

/// The code point ranges the table holds (scripts/dejavu-sans-widths.py writes it).
inline constexpr std::array<std::pair<char32_t, char32_t>, 2> kDejaVuSansRanges = {{
    {0x0020, 0x052F},  // Basic Latin to Cyrillic Supplement
    {0x2000, 0x206F},  // General Punctuation
}};

/// The advance of `c` in ems, rounded up to a hundredth; -1 where the table or the font has none.
double dejaVuSansAdvance(char32_t c, bool bold) noexcept;

}  // namespace plot
