#pragma once
// Where a program finds a library of its own (the plug-in, the modules orvalis-mrm loads): in the
// private folder once installed, else in the build folder's lib/; both relative to the program itself.

#include <filesystem>
#include <string>
#include <vector>

namespace apps {

/// The places of `file`, installed first, then built (`installedDir` and `builtDir` relative to
/// the running program's folder). Empty when the program's own path cannot be read.
std::vector<std::filesystem::path> privateLibraryPlaces(const char* file, const char* installedDir,
                                                        const char* builtDir);

/// The entry point `symbol` of the module `file`, found as privateLibraryPlaces says and loaded
/// for the rest of the run. `need` says what needs it ("reading a structure (--smiles) needs the
/// structure module"). @throw platform::Error (file not found): "NEED FILE, which is not installed
/// (looked for ...)", "NEED FILE, which could not be loaded: REASON", "..., which at PATH offers no SYMBOL".
void* privateModuleEntry(const char* file, const char* installedDir, const char* builtDir, const char* symbol,
                         const std::string& need);

}  // namespace apps
