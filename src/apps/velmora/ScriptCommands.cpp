#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <string>
#include <vector>

#include "BundledPlugin.h"
#include "Commands.h"
#include "apps/RunCommandLine.h"
#include "apps/StandardStream.h"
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

namespace fs = std::filesystem;

/// `text` as one word for a shell, quoted only when it needs to be.
std::string shellWord(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
                           std::string::npos)
    return text;
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

/// The path as a library's registration records it: absolute, with every link and "." or ".."
/// that still exists resolved. A link whose file is gone is followed as far as it leads.
std::string registeredForm(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) return path;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const fs::path resolved = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal().string() : resolved.string();
}

// A script is found through its registration, which needs no window: an unknown name, or a
// library that is no longer where it was registered, is told before the display is needed.
void checkRegistration(const std::string& progId) {
  const auto record = platform::com::findClassRecord(progId);
  if (!record)
    throw platform::makeError(platform::Failure::CannotCreateObject,
                              progId + ": no class is registered under this name (velmora scripts lists the "
                                       "registered scripts; velmora register PATH registers a library)");
  std::error_code ec;
  if (!fs::exists(record->libraryPath, ec))
    throw platform::makeError(
        platform::Failure::CannotCreateObject,
        progId + ": the library " + record->libraryPath + " cannot be loaded (it is no longer there)\n"
            "Register the library again where it is now (velmora register PATH), or remove the registration "
            "(velmora unregister " + shellWord(record->libraryPath) + ").");
}

void runScript(const ScriptOptions& o) {
  // An installed velmora's first start registers its plug-in, so that the script runs at once.
  registerInstalledPluginOnFirstStart();
  checkRegistration(o.progId);
  static QtArguments args;
  HostSession session(args.argc, args.argv);
  const std::vector<std::string> calls = o.calls.empty() ? std::vector<std::string>{"ProcessActive"} : o.calls;
  for (const auto& operation : calls) callScript(o.progId, operation);
}

std::string libraryOrBundled(const std::string& given) {
  // A bare name would be looked up on the loader's search path, not in the current folder.
  if (!given.empty()) return fs::absolute(given).lexically_normal().string();
  std::string bundled = bundledPlugin();
  if (bundled.empty())
    throw platform::Error(platform::number(platform::Failure::FileNotFound),
                          "no plug-in was installed or built with this velmora: give the library's PATH");
  return bundled;
}

/// Removes the registrations of a library that is gone, which cannot be loaded to remove them
/// itself. @throw Error when no script is registered from that path.
void unregisterGone(const std::string& path) {
  const std::string recorded = registeredForm(path);
  bool found = false;
  for (const auto& script : platform::com::registeredScripts()) {
    if (script.libraryPath != recorded) continue;
    platform::com::removeClassRecord(script.progId, script.clsid);
    found = true;
  }
  if (!found)
    throw platform::makeError(platform::Failure::FileNotFound,
                              path + " (nor is a script registered from it; velmora scripts lists the registered "
                                     "libraries)");
  std::cout << "Unregistered " << recorded << '\n';
}

void listScripts() {
  const auto scripts = platform::com::registeredScripts();
  // The list itself stays empty for scripts reading it; the person at the terminal is told why.
  if (scripts.empty())
    std::cerr << "velmora: no script is registered; 'velmora register' registers the OrvalisMRM plug-in\n";
  for (const auto& script : scripts)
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
  // A library is loaded from its path: never from a stream.
  const auto library = apps::notStandardStream("standard input", "a library");
  reg->add_option("PATH", o.libraryPath, pathHelp)->check(library)->check(CLI::ExistingFile);
  reg->callback([&o] {
    const std::string path = libraryOrBundled(o.libraryPath);
    platform::com::registerServer(path);
    std::cout << "Registered " << path << '\n';
  });

  auto* unreg = app.add_subcommand("unregister", "Unregister a script library: load it and call its DllUnregisterServer "
                                                 "(a library that is gone: remove the scripts registered from PATH)");
  unreg->add_option("PATH", o.libraryPath, pathHelp)->check(library);
  unreg->callback([&o] {
    std::error_code ec;
    if (!o.libraryPath.empty() && !fs::exists(o.libraryPath, ec)) return unregisterGone(o.libraryPath);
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
    // As the first start would: an installed velmora registers its plug-in when none is.
    registerInstalledPluginOnFirstStart();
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
