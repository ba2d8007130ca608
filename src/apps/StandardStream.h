#pragma once
// "-" on a command line: standard output or input where a program can use them, instead of a
// file of that name.

#include <string_view>

namespace apps {

/// The file name that stands for standard output (or input).
inline constexpr std::string_view kStandardStream = "-";

/// Whether `path` names standard output (or input) rather than a file.
inline bool isStandardStream(std::string_view path) { return path == kStandardStream; }

}  // namespace apps
