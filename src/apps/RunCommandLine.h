#pragma once
// Parsing and running a program's command line with the exit statuses of both programs:
// 0 success, 1 a failure (its message on standard error), 2 a usage error.

#include <exception>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>

#include "platform/Error.h"

namespace apps {

/// Parses the arguments and runs the chosen command's callback. Returns the exit status when
/// the run ends here (help, usage error, failure), nothing when the command ran and succeeded.
inline std::optional<int> runCommandLine(CLI::App& app, int argc, char** argv, const char* program) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  } catch (const platform::Error& e) {
    std::cerr << program << ": " << e.description() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << program << ": " << e.what() << '\n';
    return 1;
  }
  return std::nullopt;
}

}  // namespace apps
