#pragma once
// The subcommands of orvalis-mrm, one group per source file.

#include <CLI/CLI.hpp>

namespace orvalis_mrm {

/// generate, transitions (GenerateCommands.cpp).
void addGenerateCommands(CLI::App& app);
/// transformations list / add-preset / use / add (TransformationsCommands.cpp).
void addTransformationsCommands(CLI::App& app);

}  // namespace orvalis_mrm
