// orvalis-mrm's whole command line: what its main runs, and what tests run in their own process.

#include <CLI/CLI.hpp>

#include "apps/CheckedOutput.h"
#include "apps/SaveMessages.h"
#include "apps/RunCommandLine.h"
#include "Commands.h"
#include "host/sim/Components.h"

namespace orvalis_mrm {

int runProgram(int argc, char** argv) {
  host::sim::registerComponents();
  // A save that completes what an earlier run, cut short, left of its methods says so.
  apps::tellCommitNotes("orvalis-mrm");

  CLI::App app{"orvalis-mrm: MRM and IDA methods for a drug and its metabolites"};
  apps::setCommonDefaults(app, "orvalis-mrm");
  // At most one, checked after parsing: a mistyped command is then named as not expected instead
  // of "A subcommand is required".
  app.require_subcommand(0, 1);
  app.callback([&app] {
    if (app.get_subcommands().empty()) throw CLI::RequiredError("A subcommand");
  });
  addCommands(app, argc, argv);

  // Every command's output, help included, is checked once it is all written.
  apps::CheckedOutput output;
  const int status = apps::runCommandLine(app, argc, argv, "orvalis-mrm").value_or(0);
  return output.exitStatus("orvalis-mrm", status);
}

}  // namespace orvalis_mrm
