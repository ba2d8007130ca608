#include "settings/CRegistry.h"

#include <array>

#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/RegistryApi.h"

namespace orvalis {
namespace {

using platform::ScriptFailure;

namespace reg = platform::registry;

constexpr uint32_t kStringBufferSize = 1024;  // the longest string read back is 1023 bytes of UTF-8

[[noreturn]] void assertionFailure() {
  throw platform::Error(platform::number(ScriptFailure::Registry),
                        "Assertion failure in CRegistry: m_regKey was not set.");
}

}  // namespace

CRegistry::~CRegistry() { CloseKey(); }

void CRegistry::Init(bool currentUser, const std::string& subKey, bool readOnly) {
  CloseKey();
  const auto root = currentUser ? reg::Root::CurrentUser : reg::Root::LocalMachine;
  const uint32_t access = readOnly ? reg::KEY_READ : (reg::KEY_READ | reg::KEY_WRITE);
  reg::HKEY handle = 0;
  // Create-or-open: the key and every missing key on its path appear whatever readOnly says.
  if (reg::regCreateKeyEx(static_cast<reg::HKEY>(root), subKey, access, &handle) != reg::ERROR_SUCCESS)
    throw platform::Error(platform::number(ScriptFailure::Registry),
                          "Cannot open registry key " + reg::rootName(root) + " -'" + subKey + "'.");
  m_regKey = handle;
  m_keyOpen = true;
}

std::string CRegistry::GetRegistryString(const std::string& keyName, const std::string& defaultVal) {
  if (!m_keyOpen) assertionFailure();
  std::array<char, kStringBufferSize> buffer;
  buffer.fill(' ');
  uint32_t size = kStringBufferSize;
  const long status = reg::regQueryValueEx(m_regKey, keyName, nullptr, buffer.data(), &size);
  if (status != reg::ERROR_SUCCESS || size == 0) return defaultVal;
  // The size counts the stored terminating zero, which is dropped. The store keeps text in UTF-8,
  // the plug-in's own strings, so nothing is converted either way.
  return std::string(buffer.data(), size - 1);
}

int32_t CRegistry::GetRegistryLong(const std::string& keyName, int32_t defaultVal) {
  if (!m_keyOpen) assertionFailure();
  std::array<unsigned char, 4> bytes{};
  uint32_t size = static_cast<uint32_t>(bytes.size());
  if (reg::regQueryValueEx(m_regKey, keyName, nullptr, bytes.data(), &size) != reg::ERROR_SUCCESS) return defaultVal;
  // Whatever was stored, its first bytes least significant first; missing high bytes stay 0.
  const uint32_t value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(value);
}

void CRegistry::SetRegistryString(const std::string& keyName, const std::string& theValue) {
  if (!m_keyOpen) assertionFailure();
  std::string data = theValue;
  data += '\0';
  if (reg::regSetValueEx(m_regKey, keyName, reg::REG_SZ, data.data(), static_cast<uint32_t>(data.size())) !=
      reg::ERROR_SUCCESS)
    throw platform::Error(platform::number(ScriptFailure::Registry),
                          "Error in CRegistry: cannot set registry string '" + keyName + "'.");
}

void CRegistry::SetRegistryLong(const std::string& keyName, int32_t theValue) {
  if (!m_keyOpen) assertionFailure();
  const auto v = static_cast<uint32_t>(theValue);
  const std::array<unsigned char, 4> bytes{static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF),
                                           static_cast<unsigned char>((v >> 16) & 0xFF),
                                           static_cast<unsigned char>((v >> 24) & 0xFF)};
  if (reg::regSetValueEx(m_regKey, keyName, reg::REG_DWORD, bytes.data(), static_cast<uint32_t>(bytes.size())) !=
      reg::ERROR_SUCCESS)
    throw platform::Error(platform::number(ScriptFailure::Registry),
                          "Error in CRegistry: cannot set registry long '" + keyName + "'.");
}

void CRegistry::CloseKey() {
  if (!m_keyOpen) return;
  reg::regCloseKey(m_regKey);  // the close's own result is of no use here
  m_keyOpen = false;
}

std::string OrvalisTransformationsPath() {
  CRegistry registry;
  registry.Init(true, kOrvalisSettingsKey, true);
  return registry.GetRegistryString(kTransformationOptionsValue, "");
}

}  // namespace orvalis
