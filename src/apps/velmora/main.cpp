// velmora: the host application stand-in. Without a subcommand it opens its main window.

#include <iostream>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "host/sim/Components.h"
#include "platform/Error.h"

int main(int argc, char** argv) {
  host::sim::registerComponents();

  CLI::App app{"Velmora: acquisition methods, formula masses, registry, and the script host"};
  app.require_subcommand(0, 1);
  velmora::addMethodCommands(app);
  velmora::addRegistryCommands(app);
  velmora::addScriptCommands(app);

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
    std::cerr << "velmora: " << e.description() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "velmora: " << e.what() << '\n';
    return 1;
  }
  if (app.get_subcommands().empty()) return velmora::runMainWindow(argc, argv);
  return 0;
}
