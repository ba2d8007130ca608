#include "platform/ComponentModel.h"

#include <map>
#include <mutex>
#include <utility>

namespace platform::com {
namespace {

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
  }
  throw makeError(Failure::CannotCreateObject, progId);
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

}  // namespace platform::com
