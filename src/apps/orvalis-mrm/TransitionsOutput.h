#pragma once
// Where and how `orvalis-mrm transitions` writes the transition list of a run: the format by
// name or by the file's extension, standard output, a pipe or device written straight, or a file
// replaced whole.

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "apps/ProtectedFiles.h"
#include "generation/MVelmoraProcessing.h"
#include "host/HostMsMethod.h"
#include "settings/MProcPrefs.h"

namespace orvalis_mrm {

/// The two options of the list's output.
struct TransitionsOutput {
  std::optional<std::string> format;  ///< tsv, skyline, openms, traml or svg
  std::optional<std::string> file;    ///< the file to write instead of standard output ("-": that)
};

/// The polarity the starter's MS method states, if any: the new methods keep it, and the exports
/// take their default charge from it. None when the file cannot be read.
std::optional<host::Polarity> starterPolarity(const std::string& path);

/// Adds --format and --output to the command.
void addTransitionsOutputOptions(CLI::App* cmd, TransitionsOutput& output);

/// Refuses a --output that is one of the run's own files (the starter, the settings file, ...),
/// which the list would replace; standard output, a FIFO or a device is never one.
/// @throw CLI::ValidationError naming the file and what it is.
void checkTransitionsOutput(const TransitionsOutput& output, const apps::ProtectedFiles& kept);

/// Writes the list of a run whose transition list is built, as the options ask.
/// @throw CLI::ValidationError when no format is given and a file's extension names none;
/// Error when the file cannot be written (the old file is then left as it was), or a FIFO or
/// device refuses the bytes.
void writeTransitions(const orvalis::MVelmoraProcessing& run, const orvalis::MProcPrefs& prefs,
                      const TransitionsOutput& output);

}  // namespace orvalis_mrm
