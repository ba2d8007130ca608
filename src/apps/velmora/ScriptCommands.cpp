#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "BundledPlugin.h"
#include "Commands.h"
#include "apps/RunCommandLine.h"
#include "FirstStart.h"
#include "HostSession.h"
#include "MainWindow.h"
#include "ScriptCall.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/VelmoraHome.h"

namespace velmora {

namespace {

/// Command-line values; CLI11 keeps references to them until parsing has run the callbacks.
struct ScriptOptions {
  std::string progId;
  std::vector<std::string> calls;
  std::string libraryPath;
};

ScriptOptions& options() {
  static ScriptOptions o;
  return o;
}

/// Qt wants an argument vector that outlives its application object.
struct QtArguments {
  int argc = 1;
  char name[8] = "velmora";
  char* argv[2] = {name, nullptr};
};

void runScript(const ScriptOptions& o) {
  static QtArguments args;
  HostSession session(args.argc, args.argv);
  const std::vector<std::string> calls = o.calls.empty() ? std::vector<std::string>{"ProcessActive"} : o.calls;
  for (const auto& operation : calls) callScript(o.progId, operation);
}

std::string libraryOrBundled(const std::string& given) {
  if (!given.empty()) return given;
  std::string bundled = bundledPlugin();
  if (bundled.empty())
    throw platform::Error(platform::number(platform::Failure::FileNotFound),
                          "no plug-in was installed or built with this velmora: give the library's PATH");
  return bundled;
}

void listScripts() {
  for (const auto& script : platform::com::registeredScripts())
    std::cout << script.progId << '\t' << script.scriptTitle << '\t' << script.libraryPath << '\n';
}

}  // namespace

void addScriptCommands(CLI::App& app) {
  auto& o = options();

  auto* run = app.add_subcommand("run", "Run a script as the host does when the user starts it (ProcessActive)");
  run->add_option("PROGID", o.progId, "Programmatic identifier of the script, e.g. OrvalisMRM.ProcessClass")->required();
  run->add_option("--call", o.calls,
                  "Call these operations by name instead (ProcessActive, ShowDesc, ShowPrefs, BatchStart, BatchEnd); "
                  "repeat for several");
  run->callback([&o] { runScript(o); });

  const char* pathHelp = "Path of the library (.so); without it, the OrvalisMRM plug-in installed or built with velmora";
  auto* reg = app.add_subcommand("register", "Register a script library: load it and call its DllRegisterServer");
  reg->add_option("PATH", o.libraryPath, pathHelp)->check(CLI::ExistingFile);
  reg->callback([&o] {
    const std::string path = libraryOrBundled(o.libraryPath);
    platform::com::registerServer(path);
    std::cout << "Registered " << path << '\n';
  });

  auto* unreg = app.add_subcommand("unregister", "Unregister a script library: load it and call its DllUnregisterServer");
  unreg->add_option("PATH", o.libraryPath, pathHelp)->check(CLI::ExistingFile);
  unreg->callback([&o] {
    const std::string path = libraryOrBundled(o.libraryPath);
    platform::com::unregisterServer(path);
    std::cout << "Unregistered " << path << '\n';
  });

  auto* scripts = app.add_subcommand("scripts", "List the registered scripts: identifier, title, library");
  scripts->callback(listScripts);

  auto* init = app.add_subcommand("init",
                                  "Set up the data folder as the first start does (example starter methods, a "
                                  "transformation table and a settings file), without windows; existing files are kept");
  init->callback([] {
    seedDataFolder();
    markFirstStartDone();
    std::cout << "Data folder ready: " << platform::velmoraHome() << '\n';
  });
}

int runMainWindow(int argc, char** argv) {
  // Called after the command line's own failure handling: a start-up failure is told here.
  try {
    HostSession session(argc, argv);
    MainWindow window;
    window.show();
    return session.app().exec();
  } catch (const platform::Error& e) {
    apps::printMessage("velmora", e.description());
  } catch (const std::exception& e) {
    apps::printMessage("velmora", e.what());
  }
  return 1;
}

}  // namespace velmora
