#pragma once
// The subcommands of velmora, one group per source file.

#include <CLI/CLI.hpp>

namespace velmora {

/// method new / show / view, mass (MethodCommands.cpp).
void addMethodCommands(CLI::App& app);
/// registry get / set / import / export (RegistryCommands.cpp).
void addRegistryCommands(CLI::App& app);
/// run, register, unregister (ScriptCommands.cpp).
void addScriptCommands(CLI::App& app);
/// The host's main window, shown when no subcommand is given (ScriptCommands.cpp).
int runMainWindow(int argc, char** argv);

}  // namespace velmora
