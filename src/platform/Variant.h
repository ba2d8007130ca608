#pragma once
// The value kinds that cross a late-bound (by name) call.

#include <cstdint>
#include <string>
#include <variant>

namespace platform {

/// An automation value: empty, boolean, 16-bit or 32-bit integer, double or text.
using Variant = std::variant<std::monostate, bool, int16_t, int32_t, double, std::string>;

}  // namespace platform
