#include "apps/RunCommandLine.h"

#include <exception>
#include <iostream>

#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/Version.h"

namespace apps {

void printMessage(std::string_view program, std::string_view message) {
  std::string out;
  for (std::size_t start = 0; start <= message.size();) {
    std::size_t end = message.find('\n', start);
    if (end == std::string_view::npos) end = message.size();
    const std::string_view line = message.substr(start, end - start);
    if (!line.empty()) out.append(program).append(": ").append(line).append("\n");
    start = end + 1;
  }
  std::cerr << out << std::flush;
}

void setCommonDefaults(CLI::App& app, const std::string& program) {
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_version_flag("--version", program + " " + platform::kVersion, "Print the version and exit");
  app.failure_message([program](const CLI::App*, const CLI::Error& e) {
    return program + ": " + e.what() + "\n" + program + ": run with --help for the usage\n";
  });
}

std::optional<int> runCommandLine(CLI::App& app, int argc, char** argv, const char* program) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version end with success; everything else is a usage error.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  } catch (const platform::Error& e) {
    printMessage(program, e.description());
    return 1;
  } catch (const std::exception& e) {
    printMessage(program, e.what());
    return 1;
  }
  return std::nullopt;
}

}  // namespace apps
