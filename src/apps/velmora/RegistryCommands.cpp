// velmora registry get / set / import / export: the registry stand-in from the command line,
// e.g. to set the sibling tool's "Transformation Options" value.

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "apps/StandardStream.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/RegistryStore.h"

namespace velmora {
namespace {

namespace reg = platform::registry;

struct KeyName {
  reg::Root root;
  std::string path;
};

// "HKEY_CURRENT_USER\Software\..." or "HKCU\Software\...".
KeyName parseKey(const std::string& text) {
  const auto cut = text.find('\\');
  const auto root = reg::rootFromName(text.substr(0, cut));
  if (!root)
    throw CLI::ValidationError("KEY", "must begin with HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT "
                                      "(or HKCU, HKLM, HKCR), then \\ and the key's path: " + text);
  return {*root, cut == std::string::npos ? std::string() : text.substr(cut + 1)};
}

std::string keyText(const KeyName& key) {
  return reg::rootName(key.root) + (key.path.empty() ? "" : "\\" + key.path);
}

// A whole number for a dword: decimal (negative allowed) or 0x hexadecimal, within 32 bits.
uint32_t parseDword(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  long long value = 0;
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  const auto res = std::from_chars(first, last, value, hex ? 16 : 10);
  if (text.empty() || res.ec != std::errc() || res.ptr != last || value < INT32_MIN || value > UINT32_MAX)
    throw CLI::ValidationError("VALUE", "a dword is a whole number from -2147483648 to 4294967295 (or 0x...): " + text);
  return static_cast<uint32_t>(value);
}

std::string dwordBytes(uint32_t v) {
  std::string b;
  for (int k = 0; k < 4; ++k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
  return b;
}

// A value as a user reads it: text, a dword in decimal, other types as .reg hex data.
std::string shown(const reg::Value& v) {
  if (v.type == reg::REG_SZ && !v.data.empty() && v.data.back() == '\0')
    return v.data.substr(0, v.data.size() - 1);
  if (v.type == reg::REG_DWORD && v.data.size() == 4) {
    uint32_t n = 0;
    for (int k = 3; k >= 0; --k) n = (n << 8) | static_cast<unsigned char>(v.data[static_cast<std::size_t>(k)]);
    return std::to_string(n);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "hex(";
  std::string type;
  for (uint32_t t = v.type;; t >>= 4) {
    type.insert(type.begin(), digits[t & 0xF]);
    if (t < 16) break;
  }
  out += type + "):";
  for (std::size_t i = 0; i < v.data.size(); ++i) {
    if (i) out += ',';
    const auto b = static_cast<unsigned char>(v.data[i]);
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

struct Args {
  std::string key;
  std::string name;
  std::string value;
  std::string file;
  bool dword = false;
};

}  // namespace

void addRegistryCommands(CLI::App& app) {
  auto args = std::make_shared<Args>();
  auto* registry = app.add_subcommand("registry", "Read and write the registry stand-in (velmora's data folder)");
  registry->require_subcommand(1);
  const char* keyHelp = "the key with its root, e.g. \"HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvalis\\Settings\"";
  const char* nameHelp = "the value's name (\"\" for the key's default value)";

  auto* get = registry->add_subcommand("get", "Print a value: text as it is, a dword in decimal");
  get->add_option("KEY", args->key, keyHelp)->required();
  get->add_option("NAME", args->name, nameHelp)->required();
  get->callback([args] {
    const KeyName key = parseKey(args->key);
    const reg::Store store = reg::Store::standard();
    const auto value = store.queryValue(key.root, key.path, args->name);
    if (!value) {
      // A registry that cannot hold values reads as holding none: the reason is told instead.
      struct stat st {};
      if (::stat(store.folder().c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) throw platform::fileError(ENOTDIR, store.folder());
      throw platform::Error(1, "There is no value \"" + args->name + "\" in " + keyText(key) + ".");
    }
    std::cout << shown(*value) << '\n';
  });

  auto* set = registry->add_subcommand("set", "Store a text value (or a dword with --dword), creating the key");
  set->add_option("KEY", args->key, keyHelp)->required();
  set->add_option("NAME", args->name, nameHelp)->required();
  set->add_option("VALUE", args->value, "the text, or the whole number with --dword")->required();
  set->add_flag("--dword", args->dword, "store a 32-bit whole number (REG_DWORD) instead of text (REG_SZ)");
  set->callback([args] {
    const KeyName key = parseKey(args->key);
    const reg::Value value = args->dword ? reg::Value{reg::REG_DWORD, dwordBytes(parseDword(args->value))}
                                         : reg::Value{reg::REG_SZ, args->value + '\0'};
    reg::Store::standard().setValue(key.root, key.path, args->name, value);
  });

  auto* import = registry->add_subcommand("import", "Merge a .reg file (REGEDIT4 or version 5.00); a bad file changes nothing");
  import->add_option("FILE", args->file, "the .reg file")
      ->required()
      ->check(apps::notStandardStream("standard input", "the .reg file"));
  import->callback([args] { reg::Store::standard().importFile(args->file); });

  auto* exportKey = registry->add_subcommand("export", "Print a key and its subkeys in the .reg format");
  exportKey->add_option("KEY", args->key, keyHelp)->required();
  exportKey->callback([args] {
    const KeyName key = parseKey(args->key);
    std::cout << reg::Store::standard().exportKey(key.root, key.path);
  });
}

}  // namespace velmora
