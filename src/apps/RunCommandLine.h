#pragma once
// Parsing and running a program's command line with the exit statuses of both programs:
// 0 success, 1 a failure (its message on standard error), 2 a usage error.

#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace apps {

/// Writes `message` to standard error, each of its lines as "program: line".
void printMessage(std::string_view program, std::string_view message);

/// What both programs' command lines share; call before adding any option, since options and
/// subcommands copy the defaults when they are made. An option given twice takes its last value,
/// as most command lines do; options that collect a list (vectors) keep collecting.
void setCommonDefaults(CLI::App& app, const std::string& program);

/// Parses the arguments and runs the chosen command's callback. Returns the exit status when
/// the run ends here (help, version, usage error, failure), nothing when the command ran and
/// succeeded.
std::optional<int> runCommandLine(CLI::App& app, int argc, char** argv, const char* program);

}  // namespace apps
