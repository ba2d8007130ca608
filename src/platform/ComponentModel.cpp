#include "platform/ComponentModel.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "platform/RegistryStore.h"

namespace platform::com {
namespace {

using registry::Root;

constexpr const char* kClsidKey = "CLSID";
constexpr const char* kInprocServerKey = "InprocServer32";
constexpr const char* kProgIdKey = "ProgID";
constexpr const char* kScriptMarkKey = "Velmora Script";
constexpr const char* kTitleValue = "Title";

registry::Value textValue(const std::string& text) {
  std::string data = text;
  data.push_back('\0');
  return {registry::REG_SZ, std::move(data)};
}

std::optional<std::string> readText(const registry::Store& store, const std::string& key, const std::string& name = {}) {
  auto value = store.queryValue(Root::ClassesRoot, key, name);
  if (!value || value->type != registry::REG_SZ) return std::nullopt;
  std::string data = value->data;
  if (auto zero = data.find('\0'); zero != std::string::npos) data.resize(zero);
  return data;
}

std::string classKey(const std::string& clsid) { return std::string(kClsidKey) + "\\" + clsid; }

Error creationError(const std::string& progId, const std::string& step) {
  return makeError(Failure::CannotCreateObject, progId + ": " + step);
}

/// Libraries loaded by the component model; they stay loaded for the life of the process, since
/// objects they made may be held anywhere.
struct Libraries {
  std::mutex mutex;
  std::map<std::string, void*> handles;
};

Libraries& libraries() {
  static Libraries l;
  return l;
}

/// The loaded library, or the loader's message in `why`.
void* loadLibrary(const std::string& path, std::string& why) {
  auto& l = libraries();
  std::lock_guard lock(l.mutex);
  if (auto it = l.handles.find(path); it != l.handles.end()) return it->second;
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* message = dlerror();
    why = message ? message : "unknown loader failure";
    return nullptr;
  }
  l.handles.emplace(path, handle);
  return handle;
}

void* entryPoint(void* library, const char* name) {
  dlerror();
  return dlsym(library, name);
}

std::string hresultText(HResult code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(code));
  return buffer;
}

/// Loads the library and calls one of its registration entry points.
void callRegistration(const std::string& libraryPath, const char* entryName) {
  std::string why;
  void* library = loadLibrary(libraryPath, why);
  if (library == nullptr) throw creationError(libraryPath, "the library cannot be loaded (" + why + ")");
  auto* entry = reinterpret_cast<DllRegisterServerFn>(entryPoint(library, entryName));
  if (entry == nullptr) throw creationError(libraryPath, std::string("the library has no ") + entryName);
  takeErrorInfo();
  const HResult result = entry();
  if (result != kOk) {
    std::string detail = takeErrorInfo();
    throw creationError(libraryPath, std::string(entryName) + " failed (" + hresultText(result) + ")" +
                                         (detail.empty() ? std::string() : ": " + detail));
  }
}

/// A new object of the class recorded in the registry for the identifier.
ObjectPtr createFromRecords(const std::string& progId) {
  auto record = findClassRecord(progId);
  if (!record) throw creationError(progId, "no class is registered under this name");
  std::string why;
  void* library = loadLibrary(record->libraryPath, why);
  if (library == nullptr)
    throw creationError(progId, "the library " + record->libraryPath + " cannot be loaded (" + why + ")");
  auto* getClassObject = reinterpret_cast<DllGetClassObjectFn>(entryPoint(library, kDllGetClassObject));
  if (getClassObject == nullptr)
    throw creationError(progId, "the library " + record->libraryPath + " has no " + kDllGetClassObject);
  std::shared_ptr<ClassFactory> factory;
  takeErrorInfo();
  const HResult result = getClassObject(record->clsid.c_str(), &factory);
  if (result != kOk || !factory) {
    std::string detail = takeErrorInfo();
    throw creationError(progId, "the library " + record->libraryPath + " does not serve the class " + record->clsid +
                                    " (" + hresultText(result) + ")" + (detail.empty() ? std::string() : ": " + detail));
  }
  ObjectPtr object = factory->CreateInstance();
  if (!object) throw creationError(progId, "the class factory gave no object");
  return object;
}

std::string& errorInfoSlot() {
  thread_local std::string slot;
  return slot;
}

struct Tables {
  std::mutex mutex;
  std::map<std::string, Factory> classes;
  struct Running {
    std::string progId;
    ObjectPtr object;
  };
  std::map<int, Running> running;
  int nextCookie = 1;
};

Tables& tables() {
  static Tables t;
  return t;
}

}  // namespace

void registerClass(const std::string& progId, Factory factory) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  t.classes[progId] = std::move(factory);
}

void unregisterClass(const std::string& progId) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  t.classes.erase(progId);
}

ObjectPtr createInstance(const std::string& progId) {
  Factory factory;
  {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    if (auto it = t.classes.find(progId); it != t.classes.end()) factory = it->second;
  }
  if (factory) {
    if (auto object = factory()) return object;
    throw creationError(progId, "the class factory gave no object");
  }
  return createFromRecords(progId);
}

ObjectPtr getRunning(const std::string& progId) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  // The latest registration wins.
  for (auto it = t.running.rbegin(); it != t.running.rend(); ++it)
    if (it->second.progId == progId) return it->second.object;
  throw makeError(Failure::CannotCreateObject, progId + " is not running");
}

int registerRunning(const std::string& progId, ObjectPtr object) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  const int cookie = t.nextCookie++;
  t.running[cookie] = {progId, std::move(object)};
  return cookie;
}

void revokeRunning(int cookie) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  t.running.erase(cookie);
}

void setErrorInfo(const std::string& description) { errorInfoSlot() = description; }

std::string takeErrorInfo() { return std::exchange(errorInfoSlot(), std::string()); }

void writeClassRecord(const ClassRecord& record) {
  if (record.progId.empty() || record.clsid.empty() || record.libraryPath.empty())
    throw makeError(Failure::InvalidArgument, "a class record needs its identifier, class and library");
  auto store = registry::Store::standard();
  const std::string cls = classKey(record.clsid);
  store.setValue(Root::ClassesRoot, record.progId, "", textValue(record.description));
  store.setValue(Root::ClassesRoot, record.progId + "\\" + kClsidKey, "", textValue(record.clsid));
  store.setValue(Root::ClassesRoot, cls, "", textValue(record.description));
  store.setValue(Root::ClassesRoot, cls + "\\" + kInprocServerKey, "", textValue(record.libraryPath));
  store.setValue(Root::ClassesRoot, cls + "\\" + kInprocServerKey, "ThreadingModel", textValue("Apartment"));
  store.setValue(Root::ClassesRoot, cls + "\\" + kProgIdKey, "", textValue(record.progId));
  if (!record.scriptTitle.empty())
    store.setValue(Root::ClassesRoot, cls + "\\" + kScriptMarkKey, kTitleValue, textValue(record.scriptTitle));
  else
    store.deleteKey(Root::ClassesRoot, cls + "\\" + kScriptMarkKey);
}

void removeClassRecord(const std::string& progId, const std::string& clsid) {
  auto store = registry::Store::standard();
  if (!progId.empty()) store.deleteKey(Root::ClassesRoot, progId);
  if (!clsid.empty()) store.deleteKey(Root::ClassesRoot, classKey(clsid));
}

std::optional<ClassRecord> findClassRecord(const std::string& progId) {
  if (progId.empty()) return std::nullopt;
  auto store = registry::Store::standard();
  auto clsid = readText(store, progId + "\\" + kClsidKey);
  if (!clsid || clsid->empty()) return std::nullopt;
  const std::string cls = classKey(*clsid);
  auto path = readText(store, cls + "\\" + kInprocServerKey);
  if (!path || path->empty()) return std::nullopt;
  ClassRecord record;
  record.progId = progId;
  record.clsid = *clsid;
  record.libraryPath = *path;
  record.description = readText(store, cls).value_or(readText(store, progId).value_or(std::string()));
  record.scriptTitle = readText(store, cls + "\\" + kScriptMarkKey, kTitleValue).value_or(std::string());
  return record;
}

std::vector<ClassRecord> registeredScripts() {
  auto store = registry::Store::standard();
  std::vector<ClassRecord> scripts;
  for (const std::string& clsid : store.subKeys(Root::ClassesRoot, kClsidKey)) {
    const std::string cls = classKey(clsid);
    if (!store.keyExists(Root::ClassesRoot, cls + "\\" + kScriptMarkKey)) continue;
    auto progId = readText(store, cls + "\\" + kProgIdKey);
    if (!progId) continue;
    // Only classes whose identifier still leads back to this class: a stale class key is skipped.
    auto record = findClassRecord(*progId);
    if (record && record->clsid == clsid) scripts.push_back(std::move(*record));
  }
  std::sort(scripts.begin(), scripts.end(), [](const ClassRecord& a, const ClassRecord& b) { return a.progId < b.progId; });
  return scripts;
}

void registerServer(const std::string& libraryPath) { callRegistration(libraryPath, kDllRegisterServer); }

void unregisterServer(const std::string& libraryPath) { callRegistration(libraryPath, kDllUnregisterServer); }

}  // namespace platform::com
