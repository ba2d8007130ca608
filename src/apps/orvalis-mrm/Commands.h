#pragma once
// The subcommands of orvalis-mrm, one group per source file.

#include <CLI/CLI.hpp>

namespace orvalis_mrm {

/// generate (GenerateCommands.cpp).
void addGenerateCommand(CLI::App& app);
/// transitions (GenerateCommands.cpp).
void addTransitionsCommand(CLI::App& app);
/// fragments (SpectrumFragments.cpp).
void addFragmentsCommand(CLI::App& app);
/// transformations list / add-preset / use / add / suggest (TransformationsCommands.cpp).
void addTransformationsCommands(CLI::App& app);

/// Adds the commands the arguments may run: the one the first argument names, or all of them
/// (help of the program, no command, a mistyped one, or a word that names another command).
void addCommands(CLI::App& app, int argc, char** argv);

/// The program: parses the arguments (argv[0] the program), runs the command and returns the
/// exit status (0 success, 1 a failure, 2 a usage error), its output on descriptor 1 and its
/// messages on std::cerr (Program.cpp).
int runProgram(int argc, char** argv);

}  // namespace orvalis_mrm
