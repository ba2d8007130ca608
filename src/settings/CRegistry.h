#pragma once
// One open key of the registry: read and write string and 32-bit values with a default.

#include <cstdint>
#include <string>

namespace orvalis {

/// The sibling tool's settings key and the value naming its transformations file.
inline constexpr const char* kOrvalisSettingsKey = "Software\\VB and VBA Program Settings\\Orvalis\\Settings";
inline constexpr const char* kTransformationOptionsValue = "Transformation Options";

class CRegistry {
 public:
  CRegistry() = default;
  ~CRegistry();
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  /// Opens (creating when missing) subKey below the current user's or the local machine's root.
  /// @throw Error 1 when the key can be neither opened nor created.
  void Init(bool currentUser, const std::string& subKey, bool readOnly);
  /// The stored text (UTF-8, as stored), or defaultVal (no such value, longer than 1023 bytes,
  /// any error).
  /// @throw Error 1 "Assertion failure in CRegistry: m_regKey was not set." without an open key.
  std::string GetRegistryString(const std::string& keyName, const std::string& defaultVal);
  int32_t GetRegistryLong(const std::string& keyName, int32_t defaultVal);
  /// @throw Error 1 (no open key, or the store fails).
  void SetRegistryString(const std::string& keyName, const std::string& theValue);
  void SetRegistryLong(const std::string& keyName, int32_t theValue);

  bool IsOpen() const { return m_keyOpen; }

 private:
  void CloseKey();

  bool m_keyOpen = false;
  uint32_t m_regKey = 0;
};

/// The path of the sibling tool's transformations file from the current user's registry, or "".
std::string OrvalisTransformationsPath();

}  // namespace orvalis
