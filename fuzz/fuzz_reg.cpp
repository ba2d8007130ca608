// Bytes as a .reg file. Imported: its export imports elsewhere to the same values and the same
// export. As a root file: never a crash, and a rewrite keeps every value it held. As the commit
// record of an import killed half-way: the next use of the store completes, drops or refuses it,
// never crashes or waits for ever, and never moves a file the store does not own.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ScratchFolder.h"
#include "platform/Error.h"
#include "platform/RegistryStore.h"

namespace {

namespace reg = platform::registry;
using Snapshot = std::map<std::string, std::pair<uint32_t, std::string>>;

constexpr reg::Root kRoots[] = {reg::Root::ClassesRoot, reg::Root::CurrentUser, reg::Root::LocalMachine};
constexpr const char* kProbeKey = "Software\\Fuzz probe";

const std::string& scratch() {
  static const std::string& path = []() -> const std::string& {
    const std::string& folder = fuzz::scratchFolder("reg");
    ::setenv("VELMORA_HOME", (folder + "/home").c_str(), 1);
    return folder;
  }();
  return path;
}

std::string freshFolder(const std::string& name) {
  const std::string path = scratch() + "/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void collect(const reg::Store& store, reg::Root root, const std::string& path, Snapshot& out, int depth) {
  if (depth > 64) return;
  for (const auto& name : store.valueNames(root, path)) {
    const auto v = store.queryValue(root, path, name);
    if (!v) std::abort();  // a listed value must be readable
    out[reg::rootName(root) + "\\" + path + "|" + name] = {v->type, v->data};
  }
  for (const auto& sub : store.subKeys(root, path)) collect(store, root, path.empty() ? sub : path + "\\" + sub, out, depth + 1);
}

Snapshot snapshot(const reg::Store& store) {
  Snapshot s;
  for (auto root : kRoots) collect(store, root, "", s, 0);
  return s;
}

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string input = scratch() + "/input.reg";
  writeFile(input, bytes);

  // Imported.
  reg::Store first(freshFolder("first"));
  bool imported = true;
  try {
    first.importFile(input);
  } catch (const platform::Error&) {
    imported = false;
  }
  if (imported) {
    reg::Store second(freshFolder("second"));
    for (auto root : kRoots) {
      writeFile(input, first.exportKey(root, ""));
      second.importFile(input);
    }
    if (snapshot(first) != snapshot(second)) fail("re-imported values differ");
    for (auto root : kRoots)
      if (first.exportKey(root, "") != second.exportKey(root, "")) fail("second export differs");
  }

  // As a root file written by hand.
  const std::string folder = freshFolder("root");
  writeFile(folder + "/HKEY_CURRENT_USER.reg", bytes);
  reg::Store store(folder);
  const Snapshot before = snapshot(store);
  store.setValue(reg::Root::CurrentUser, kProbeKey, "probe", {reg::REG_DWORD, std::string(4, '\0')});
  Snapshot after = snapshot(reg::Store(folder));
  // The probe's path is listed as the file spells its keys, which may differ in letter case.
  const auto lower = [](std::string t) {
    for (char& c : t) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return t;
  };
  const std::string probe = lower(std::string("HKEY_CURRENT_USER\\") + kProbeKey + "|probe");
  std::erase_if(after, [&](const auto& entry) { return lower(entry.first) == probe; });
  if (before != after) fail("a rewrite changed the values of the root file");

  // As a commit record, beside root files and a file that is no temporary of the store's.
  const std::string pending = freshFolder("pending");
  writeFile(pending + "/HKEY_CURRENT_USER.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kept]\r\n\"v\"=\"1\"\r\n");
  writeFile(pending + "/other.txt", "other");
  writeFile(pending + "/.orv-commit.~Fuzz00", bytes);
  try {
    reg::Store(pending).queryValue(reg::Root::CurrentUser, "Software\\Kept", "v");
  } catch (const platform::Error&) {
  }
  if (!std::filesystem::exists(pending + "/other.txt")) fail("a file the store does not own was moved");
  if (!std::filesystem::exists(pending + "/HKEY_CURRENT_USER.reg")) fail("a record removed a root file");
  return 0;
}
