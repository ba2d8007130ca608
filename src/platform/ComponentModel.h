#pragma once
// The in-process component model: programmatic identifiers mapped to class factories, the
// running-object table, and face queries. Registration records of component libraries live in
// the registry stand-in (root HKEY_CLASSES_ROOT); a library is loaded with dlopen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ErrorTable.h"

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

}  // namespace platform::com
