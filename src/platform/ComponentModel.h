#pragma once
// The in-process component model: programmatic identifiers mapped to class factories, the
// running-object table, and face queries. Registration records of component libraries live in
// the registry stand-in (root HKEY_CLASSES_ROOT); a library is loaded with dlopen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ErrorTable.h"
#include "platform/Variant.h"

namespace platform::com {

/// Base of every component object: held through counted references (std::shared_ptr).
class Object {
 public:
  virtual ~Object() = default;
};
using ObjectPtr = std::shared_ptr<Object>;

/// Hands out new objects of one class.
class ClassFactory {
 public:
  virtual ~ClassFactory() = default;
  virtual ObjectPtr CreateInstance() = 0;
};
using Factory = std::function<ObjectPtr()>;

/// Late-bound calls by name (automation). Arguments pass by reference: the callee may change them.
class Dispatch : public virtual Object {
 public:
  /// Number of the failure for a name the object does not know.
  static constexpr int kUnknownMember = 438;
  /// Calls the operation `name`. @throw Error 438 for an unknown name; the operation's failures.
  virtual void Invoke(const std::string& name, std::vector<Variant>& args) = 0;
};

/// The object's face T. @throw Error 430 when the object lacks it (or is empty).
template <class T>
std::shared_ptr<T> queryFace(const std::shared_ptr<Object>& object) {
  auto face = std::dynamic_pointer_cast<T>(object);
  if (!face) throw makeError(Failure::NoInterface);
  return face;
}

/// Makes a class creatable by programmatic identifier within this process (the host's own
/// components, or a fake in a test). A later registration of the same identifier replaces it.
void registerClass(const std::string& progId, Factory factory);
void unregisterClass(const std::string& progId);

/// A new instance of the class: an in-process registration first, else the library recorded for
/// the identifier in the registry stand-in. @throw Error 429 when neither gives an object.
ObjectPtr createInstance(const std::string& progId);

/// The running instance registered under the identifier. @throw Error 429 when none runs.
ObjectPtr getRunning(const std::string& progId);

/// Registers a running instance; returns a cookie for revokeRunning. Only one instance per
/// identifier: a second registration replaces the first until it is revoked.
int registerRunning(const std::string& progId, ObjectPtr object);
void revokeRunning(int cookie);

/// Keeps an object registered as running for the scope of this guard.
class RunningRegistration {
 public:
  RunningRegistration(const std::string& progId, ObjectPtr object) : m_cookie(registerRunning(progId, std::move(object))) {}
  ~RunningRegistration() { revokeRunning(m_cookie); }
  RunningRegistration(const RunningRegistration&) = delete;
  RunningRegistration& operator=(const RunningRegistration&) = delete;

 private:
  int m_cookie;
};

/// Result codes of a component library's entry points.
using HResult = int32_t;
inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kClassNotAvailable = static_cast<HResult>(0x80040111u);
inline constexpr HResult kSelfRegClassFailed = static_cast<HResult>(0x80040201u);

/// The entry points a component library exports with C linkage, under these names.
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
using DllRegisterServerFn = HResult (*)();
using DllUnregisterServerFn = HResult (*)();
/// `clsid` in registry form "{XXXXXXXX-...}"; on kOk `*factory` holds the class's factory.
using DllGetClassObjectFn = HResult (*)(const char* clsid, std::shared_ptr<ClassFactory>* factory);
using DllCanUnloadNowFn = HResult (*)();

/// The text of the last failure an entry point reported on this thread (empty when none), and
/// its setter: entry points return a code, so their failure's description travels this way.
void setErrorInfo(const std::string& description);
std::string takeErrorInfo();

/// What a component library records in HKEY_CLASSES_ROOT for one class:
///   <progId> (default: description), <progId>\CLSID (default: clsid),
///   CLSID\<clsid> (default: description), ...\InprocServer32 (default: library path),
///   ...\ProgID (default: progId), and for a host script ...\Velmora Script ("Title").
struct ClassRecord {
  std::string progId;       ///< "Project.Class"
  std::string clsid;        ///< "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  std::string libraryPath;  ///< full path of the library that serves the class
  std::string description;  ///< the class's readable name
  std::string scriptTitle;  ///< not empty: the class is a script of the host, with this title
};

/// Writes the records of the class into the registry stand-in. @throw Error (registry)
void writeClassRecord(const ClassRecord& record);
/// Removes the records of the class (identifier and class key); missing records are no failure.
void removeClassRecord(const std::string& progId, const std::string& clsid);
/// The recorded class of the identifier, when its records are complete enough to load it.
std::optional<ClassRecord> findClassRecord(const std::string& progId);
/// Every recorded class that is marked as a host script, sorted by identifier.
std::vector<ClassRecord> registeredScripts();

/// Loads the library (once per process; it stays loaded) and calls its DllRegisterServer or
/// DllUnregisterServer. @throw Error 429 naming the step that failed.
void registerServer(const std::string& libraryPath);
void unregisterServer(const std::string& libraryPath);

}  // namespace platform::com
