#pragma once
// A transformation's count as the command line takes it: how many times the formula is gained
// (or lost, negative). The editor rounds what it is given ("1.5" becomes 2 in the mass offset),
// so the command line takes only what cannot be misread.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvalis_mrm {

/// What a count must be, for messages.
inline const std::string kWholeCountRule = "a whole number from -32768 to 32767, not 0";

/// The count that `text` writes: digits after an optional sign ("2", "+2", "-1"), within 16 bits
/// and not 0. nullopt for anything else: "1.5", "2.0", "1e0", " 2", "0x2", "".
inline std::optional<int16_t> wholeCount(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

}  // namespace orvalis_mrm
