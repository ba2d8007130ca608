// orvalis-mrm: the method generation without windows, for scripted and headless use.

#include <iostream>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "host/sim/Components.h"
#include "platform/Error.h"

int main(int argc, char** argv) {
  host::sim::registerComponents();

  CLI::App app{"orvalis-mrm: MRM and IDA methods for a drug and its metabolites"};
  app.require_subcommand(1);
  orvalis_mrm::addGenerateCommands(app);
  orvalis_mrm::addTransformationsCommands(app);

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
    std::cerr << "orvalis-mrm: " << e.description() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "orvalis-mrm: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
