#include "platform/RegistryApi.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/ErrorTable.h"

namespace platform::registry {
namespace {

struct OpenKey {
  Root root = Root::CurrentUser;
  std::string path;
  uint32_t access = 0;
  std::string folder;
};

constexpr HKEY kFirstHandle = 0x100;
constexpr HKEY kHandleStep = 4;

struct HandleTable {
  std::mutex mutex;
  std::map<HKEY, OpenKey> keys;
  HKEY next = kFirstHandle;
};

HandleTable& table() {
  static HandleTable t;
  return t;
}

bool isRoot(HKEY key) {
  return key == static_cast<HKEY>(Root::ClassesRoot) || key == static_cast<HKEY>(Root::CurrentUser) ||
         key == static_cast<HKEY>(Root::LocalMachine);
}

std::optional<OpenKey> resolve(HKEY key) {
  if (isRoot(key)) {
    // No data folder (no home folder known): no root can be opened.
    try {
      return OpenKey{static_cast<Root>(key), {}, KEY_READ | KEY_WRITE, Store::standard().folder()};
    } catch (...) {
      return std::nullopt;
    }
  }
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.keys.find(key);
  if (it == t.keys.end()) return std::nullopt;
  return it->second;
}

thread_local std::string t_lastStoreFailure;

long statusOf(const Error& e) {
  try {
    t_lastStoreFailure = e.description();
  } catch (...) {
    t_lastStoreFailure.clear();  // no memory for the text: the status still holds
  }
  return e.number() == number(Failure::PermissionDenied) ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED;
}

}  // namespace

long regCreateKeyEx(HKEY parent, const std::string& subKey, uint32_t access, HKEY* result) noexcept {
  t_lastStoreFailure.clear();
  if (!result) return ERROR_INVALID_PARAMETER;
  const auto base = resolve(parent);
  if (!base) return ERROR_INVALID_HANDLE;
  OpenKey key = *base;
  key.access = access;
  if (!subKey.empty()) key.path = key.path.empty() ? subKey : key.path + "\\" + subKey;
  try {
    Store(key.folder).createKey(key.root, key.path);
  } catch (const Error& e) {
    return statusOf(e);
  } catch (...) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  auto& t = table();
  std::lock_guard lock(t.mutex);
  // Handles stay below the roots' values and are never handed out twice while open.
  while (t.next == 0 || isRoot(t.next) || t.keys.count(t.next)) {
    t.next += kHandleStep;
    if (t.next >= static_cast<HKEY>(Root::ClassesRoot)) t.next = kFirstHandle;
  }
  const HKEY handle = t.next;
  t.next += kHandleStep;
  t.keys.emplace(handle, std::move(key));
  *result = handle;
  return ERROR_SUCCESS;
}

long regQueryValueEx(HKEY key, const std::string& name, uint32_t* type, void* data, uint32_t* size) noexcept {
  t_lastStoreFailure.clear();
  const auto open = resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::optional<Value> value;
  try {
    value = Store(open->folder).queryValue(open->root, open->path, name);
  } catch (const Error& e) {
    return statusOf(e);
  } catch (...) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  if (value->data.size() > UINT32_MAX) return ERROR_MORE_DATA;
  const auto needed = static_cast<uint32_t>(value->data.size());
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed > 0) std::memcpy(data, value->data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

long regSetValueEx(HKEY key, const std::string& name, uint32_t type, const void* data, uint32_t size) noexcept {
  t_lastStoreFailure.clear();
  const auto open = resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  try {
    Value value{type, size > 0 ? std::string(static_cast<const char*>(data), size) : std::string()};
    Store(open->folder).setValue(open->root, open->path, name, value);
  } catch (const Error& e) {
    return e.number() == number(Failure::InvalidArgument) ? ERROR_INVALID_PARAMETER : statusOf(e);
  } catch (...) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  return ERROR_SUCCESS;
}

std::string lastStoreFailure() { return t_lastStoreFailure; }

long regCloseKey(HKEY key) noexcept {
  if (isRoot(key)) return ERROR_SUCCESS;
  auto& t = table();
  std::lock_guard lock(t.mutex);
  return t.keys.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

std::size_t openKeyCount() noexcept {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  return t.keys.size();
}

}  // namespace platform::registry
