// The library's self-registration entry points and its class factory, with C linkage.
// Built only into the plug-in library, which the host loads with dlopen.

#include <dlfcn.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <strings.h>

#include "common/CommonFuct.h"
#include "entry/ProcessClass.h"
#include "platform/ComponentModel.h"
#include "platform/ErrorTable.h"
#include "platform/RegistryStore.h"

namespace {

using namespace platform::com;

constexpr const char* kClassDescription = "OrvalisMRM ProcessClass";
constexpr const char* kInterfaceName = "_ProcessClass";

/// The full path of this library, as the host must find it again later.
std::string ownPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownPath), &info) == 0 || info.dli_fname == nullptr)
    throw platform::makeError(platform::Failure::FileNotFound, "the plug-in library cannot find its own path");
  // dlopen may have been given a relative path; the record must hold an absolute one.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(info.dli_fname, nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string(info.dli_fname);
}

std::string interfaceKey() { return std::string("Interface\\") + orvalis::kProcessClassIid; }

/// Runs an entry point's body: failures become a code and the thread's error text.
template <class Body>
HResult guarded(HResult failure, Body body) noexcept {
  try {
    body();
    return kOk;
  } catch (const platform::Error& e) {
    setErrorInfo(e.description());
  } catch (const std::exception& e) {
    setErrorInfo(e.what());
  } catch (...) {
    setErrorInfo("Unknown failure");
  }
  return failure;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HResult DllRegisterServer() {
  return guarded(kSelfRegClassFailed, [] {
    ClassRecord record;
    record.progId = orvalis::kProcessClassProgId;
    record.clsid = orvalis::kProcessClassClsid;
    record.libraryPath = ownPath();
    record.description = kClassDescription;
    record.scriptTitle = CommonFuct::kScriptTitle;
    writeClassRecord(record);
    std::string name(kInterfaceName);
    name.push_back('\0');
    platform::registry::Store::standard().setValue(platform::registry::Root::ClassesRoot, interfaceKey(), "",
                                                   {platform::registry::REG_SZ, name});
  });
}

__attribute__((visibility("default"))) HResult DllUnregisterServer() {
  return guarded(kSelfRegClassFailed, [] {
    removeClassRecord(orvalis::kProcessClassProgId, orvalis::kProcessClassClsid);
    platform::registry::Store::standard().deleteKey(platform::registry::Root::ClassesRoot, interfaceKey());
  });
}

__attribute__((visibility("default"))) HResult DllGetClassObject(const char* clsid, std::shared_ptr<ClassFactory>* factory) {
  if (factory == nullptr) return kFail;
  factory->reset();
  // Class identifiers compare without regard to letter case.
  if (clsid == nullptr || strcasecmp(clsid, orvalis::kProcessClassClsid) != 0) {
    setErrorInfo(std::string("the library serves only ") + orvalis::kProcessClassClsid);
    return kClassNotAvailable;
  }
  return guarded(kFail, [factory] { *factory = std::make_shared<orvalis::ProcessClassFactory>(); });
}

__attribute__((visibility("default"))) HResult DllCanUnloadNow() {
  return orvalis::ProcessClass::LiveObjects() == 0 ? kOk : kFalse;
}

}  // extern "C"
