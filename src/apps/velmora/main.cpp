// velmora: the host application stand-in. Without a subcommand it opens its main window.

#include <CLI/CLI.hpp>

#include "apps/CheckedOutput.h"
#include "apps/RunCommandLine.h"
#include "apps/SaveMessages.h"
#include "Commands.h"
#include "host/sim/Components.h"

int main(int argc, char** argv) {
  host::sim::registerComponents();
  // A save that completes what an earlier run, cut short, left of its methods says so.
  apps::tellCommitNotes("velmora");

  CLI::App app{"Velmora: acquisition methods, formula masses, registry, and the script host"};
  apps::setCommonDefaults(app, "velmora");
  app.require_subcommand(0, 1);
  velmora::addMethodCommands(app);
  velmora::addRegistryCommands(app);
  velmora::addScriptCommands(app);

  apps::CheckedOutput output;
  if (auto status = apps::runCommandLine(app, argc, argv, "velmora")) return output.exitStatus("velmora", *status);
  const int status = app.get_subcommands().empty() ? velmora::runMainWindow(argc, argv) : 0;
  return output.exitStatus("velmora", status);
}
