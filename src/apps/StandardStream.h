#pragma once
// "-" on a command line: standard output or input where a program can use them, and a usage
// error where it cannot, instead of a file of that name; and no empty file name. Both programs'
// options share it.

#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace apps {

/// The file name that stands for standard output (or input).
inline constexpr std::string_view kStandardStream = "-";

/// Whether `path` names standard output (or input) rather than a file.
inline bool isStandardStream(std::string_view path) { return path == kStandardStream; }

/// Refuses "-" for an option that takes only a file: `stream` is what "-" would stand for
/// ("standard input"), `what` what the file is ("the starter method"). A file of that name is
/// still reached as ./-.
CLI::Validator notStandardStream(const std::string& stream, const std::string& what);

/// Refuses an empty name for an option that names a file, which would otherwise read as the
/// option not given (the default table edited, no map written) without a word: `what` is what the
/// option wants ("a file to write").
CLI::Validator notEmptyName(const std::string& what);

}  // namespace apps
