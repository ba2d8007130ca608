#pragma once
// The script's entry class: what the host creates and calls, by table and by name.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "entry/_ProcessClass.h"
#include "platform/ComponentModel.h"

namespace orvalis {

/// The identifier the host creates the class by.
inline constexpr const char* kProcessClassProgId = "OrvalisMRM.ProcessClass";
/// The class and interface identifiers in the registry's records.
inline constexpr const char* kProcessClassClsid = "{6B1F3C2A-8D4E-4A9B-B7C1-2E5F9A0D4C31}";
inline constexpr const char* kProcessClassIid = "{6B1F3C2B-8D4E-4A9B-B7C1-2E5F9A0D4C31}";
/// The text before the failure's description in ProcessActive's error box.
inline constexpr const char* kProcessActiveErrorPrefix = "OrvalisMRMMethods ProcessActive ";

/// Holds no state of its own; every operation runs on the host's user-interface thread.
class ProcessClass : public _ProcessClass, public platform::com::Dispatch {
 public:
  ProcessClass();
  ~ProcessClass() override;
  ProcessClass(const ProcessClass&) = delete;
  ProcessClass& operator=(const ProcessClass&) = delete;

  void ProcessActive() override;
  void ShowDesc() override;
  void BatchStart() override;
  void BatchEnd() override;
  void SampleStart(std::string& fileName, int16_t& sampleIndex) override;
  void ShowPrefs() override;
  void SampleEnd(std::string& fileName, int16_t& sampleIndex) override;

  /// The operations by name (letter case ignored). SampleStart and SampleEnd take a text and a
  /// 16-bit index, the others nothing. @throw Error 438 unknown name, 450 wrong number of
  /// arguments, 13 an argument of the wrong kind; the operation's own failures.
  void Invoke(const std::string& name, std::vector<platform::Variant>& args) override;

  /// ProcessClass objects alive in this library: the library may be unloaded at 0.
  static int LiveObjects() noexcept { return s_liveObjects.load(); }

 private:
  static std::atomic<int> s_liveObjects;
};

/// Makes ProcessClass objects.
class ProcessClassFactory : public platform::com::ClassFactory {
 public:
  platform::com::ObjectPtr CreateInstance() override;
};

}  // namespace orvalis
