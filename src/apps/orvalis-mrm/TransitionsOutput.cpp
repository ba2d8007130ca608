#include "TransitionsOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string_view>

#include "apps/OutputFile.h"
#include "apps/RunCommandLine.h"
#include "apps/StandardStream.h"
#include "export/TransitionFormat.h"
#include "host/sim/MethodFile.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"

namespace orvalis_mrm {
namespace {

constexpr const char* kDeclusteringPotential = "DP";

// The starter's MS method, or none when it cannot be read (the checks already read the starter).
std::shared_ptr<host::sim::MsMethod> starterMsMethod(const std::string& path) {
  try {
    const auto method = host::sim::loadMethodFile(path);
    for (const auto& device : method->devices)
      if (auto ms = std::dynamic_pointer_cast<host::sim::MsMethod>(device)) return ms;
  } catch (const platform::Error&) {
  }
  return nullptr;
}

// The DP the new methods take: new mass ranges are copies of the template of the starter's first
// experiment. None when the starter has no such parameter.
std::optional<double> starterDeclusteringPotential(const std::string& path) {
  const auto ms = starterMsMethod(path);
  if (!ms || ms->periods.empty() || ms->periods[0]->experiments.empty()) return std::nullopt;
  for (const auto& p : ms->periods[0]->experiments[0]->templ->table->parameters)
    if (p->name == kDeclusteringPotential) return host::sim::decimalOfFloat(p->start);
  return std::nullopt;
}

orvalis::TransitionFormat chosenFormat(const TransitionsOutput& output, apps::OutputDestination destination) {
  if (output.format) return *orvalis::TransitionFormatNamed(*output.format);
  if (!output.file) return orvalis::TransitionFormat::Tsv;
  if (auto format = orvalis::TransitionFormatOfFile(*output.file)) return *format;
  // A pipe has no extension (/dev/fd/63): it gets what standard output gets.
  if (destination != apps::OutputDestination::File) return orvalis::TransitionFormat::Tsv;
  throw CLI::ValidationError("--output", "the extension of " + *output.file +
                                             " names no format (.tsv, .csv, .TraML or .svg): give --format");
}

}  // namespace

std::optional<host::Polarity> starterPolarity(const std::string& path) {
  const auto ms = starterMsMethod(path);
  return ms ? ms->polarity : std::nullopt;
}

void addTransitionsOutputOptions(CLI::App* cmd, TransitionsOutput& output) {
  cmd->add_option("--format", output.format,
                  "tsv (the default), skyline (Skyline's small-molecule CSV), openms (OpenMS's TSV), traml "
                  "(TraML 1.0.0) or svg (a Q1/Q3 map of the transitions); without it a file's extension decides "
                  "(.tsv, .csv, .TraML, .svg)")
      ->type_name("FORMAT")
      ->check(CLI::IsMember(orvalis::TransitionFormatNames()));
  cmd->add_option("--output", output.file,
                  "write the list to FILE (replaced whole) instead of standard output; - is standard output, a FIFO "
                  "or device (/dev/stdout, a pipe) is written straight")
      ->type_name("FILE");
}

void checkTransitionsOutput(const TransitionsOutput& output, const apps::ProtectedFiles& kept) {
  if (!output.file || apps::isStandardStream(*output.file)) return;
  if (const auto file = kept.find(*output.file))
    throw CLI::ValidationError("--output", *output.file + " is " + file->what +
                                               ", which the list would replace: name another file");
}

void writeTransitions(const orvalis::MVelmoraProcessing& run, const orvalis::MProcPrefs& prefs,
                      const TransitionsOutput& output) {
  const apps::OutputDestination destination = output.file ? apps::outputDestinationOf(*output.file) : apps::OutputDestination::StandardOutput;
  const auto format = chosenFormat(output, destination);
  // Row by row into the destination: a list of a million transitions is never held whole.
  const orvalis::TransitionRows rows(run.Planned(), run.Plan(), prefs, starterDeclusteringPotential(prefs.StarterMethod()));
  const auto write = [&](std::ostream& out) { orvalis::WriteTransitions(rows, format, out); };
  switch (destination) {
    case apps::OutputDestination::StandardOutput:
      write(std::cout);
      return;
    case apps::OutputDestination::Stream: apps::writeToStream(*output.file, write); break;
    case apps::OutputDestination::File: platform::replaceFileAtomically(*output.file, write); break;
  }
  std::cout << "wrote " << *output.file << "\n";
}

}  // namespace orvalis_mrm
