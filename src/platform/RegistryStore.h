#pragma once
// The registry stand-in: one text file per root in the .reg export format
// ("Windows Registry Editor Version 5.00"), under velmoraHome() + "registry/" (or a folder
// given for tests). Values are kept as the registry keeps them: a type and raw bytes.
// Root files are written in UTF-16LE with a byte-order mark, as real exports are; that form holds
// every character, so text stays Unicode from setValue to the file and back. Lines of a root file
// that do not parse are kept verbatim on every rewrite; importFile refuses a bad file whole.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::registry {

/// The roots, with their handle values.
enum class Root : uint32_t {
  ClassesRoot = 0x80000000,   ///< HKEY_CLASSES_ROOT: records of the component model
  CurrentUser = 0x80000001,   ///< HKEY_CURRENT_USER
  LocalMachine = 0x80000002,  ///< HKEY_LOCAL_MACHINE
};

inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_DWORD = 4;

/// One stored value: its registry type and its bytes (REG_SZ: UTF-8 text with its terminating
/// zero, so text in any script is kept whole; REG_DWORD: four bytes, least significant first;
/// other types as the file held them).
struct Value {
  uint32_t type = REG_SZ;
  std::string data;
};

/// "HKEY_CURRENT_USER" ... for a root; the root of such a name (also "HKCU", "HKLM", "HKCR").
std::string rootName(Root root);
std::optional<Root> rootFromName(const std::string& name);

/// Store operations; every write is a locked read-modify-replace of the root's file, so two
/// programs writing one root at once lose nothing. Key paths use "\" between names and compare
/// without regard to letter case, as the registry does. Failures are platform::Error.
class Store {
 public:
  /// The store in `folder` (created when first written); the default is velmoraHome()/registry.
  explicit Store(std::string folder);
  static Store standard();

  const std::string& folder() const { return m_folder; }

  /// Creates the key and every missing key on its path; nothing happens when it exists.
  void createKey(Root root, const std::string& keyPath);
  bool keyExists(Root root, const std::string& keyPath) const;
  /// Removes the key with its subkeys and values; false when it did not exist.
  bool deleteKey(Root root, const std::string& keyPath);

  std::optional<Value> queryValue(Root root, const std::string& keyPath, const std::string& name) const;
  /// Stores a value (name "" is the key's default value), creating the key when needed.
  /// @throw Error (invalid argument) for a key or value name with a line break, a zero or bytes
  /// that are no UTF-8 text: the file could not hold it as given.
  void setValue(Root root, const std::string& keyPath, const std::string& name, const Value& value);
  bool deleteValue(Root root, const std::string& keyPath, const std::string& name);

  std::vector<std::string> subKeys(Root root, const std::string& keyPath) const;
  std::vector<std::string> valueNames(Root root, const std::string& keyPath) const;

  /// The key and its subkeys as .reg text ("Windows Registry Editor Version 5.00", CR LF).
  std::string exportKey(Root root, const std::string& keyPath) const;
  /// Merges a .reg file (REGEDIT4 in ANSI, or version 5.00 in UTF-16LE with a byte-order mark, or
  /// UTF-8). A UTF-16 file with a broken character is refused, like any other bad line.
  void importFile(const std::string& path);

 private:
  std::string m_folder;
};

}  // namespace platform::registry
