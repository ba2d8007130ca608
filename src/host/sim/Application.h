#pragma once
// The host application object ("Velmora.application") and its method service.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/HostApplication.h"
#include "host/HostMethodService.h"
#include "host/HostSaveBatch.h"
#include "host/sim/MethodObjects.h"

namespace host::sim {

/// Opens method files into AcqMethod objects (MethodFile.h); holds their saves for one commit
/// while a save batch is open.
class MethodService final : public host::HostMethodService, public host::HostSaveBatch {
 public:
  /// @throw Error: the platform's file failures, or 321 for a file that is not a method.
  std::shared_ptr<host::HostAcqMethod> OpenMethod(const std::string& path) override;
  void BeginSaveBatch() override;
  void CommitSaveBatch(int32_t& placed) override;

  /// The paths saved by the opened method that saved last, in order of saving: the methods of
  /// the last "Make Methods" run, which opens its starter once and saves every method from it.
  /// A save held for a commit counts once the commit has put its file in place.
  const std::vector<std::string>& LastRunMethods() const { return m_saved->paths; }

 private:
  struct SavedRun {
    uint64_t opener = 0;             ///< serial of the opened method that saved these
    std::vector<std::string> paths;  ///< distinct, in order of first saving
    std::unordered_set<std::string> seen;  ///< the same paths, so that a long run's record stays linear
  };
  std::shared_ptr<SavedRun> m_saved = std::make_shared<SavedRun>();
  uint64_t m_opened = 0;
  std::shared_ptr<PendingSaves> m_pending = std::make_shared<PendingSaves>();
};

/// The application: dispatch member 7 is its method service, the one member it offers.
class Application final : public host::HostApplication {
 public:
  /// @throw Error 438 for any member but kDispIdMethodService.
  platform::com::ObjectPtr GetProperty(int32_t dispId) override;
  /// The methods of the last run (MethodService::LastRunMethods).
  const std::vector<std::string>& LastRunMethods() const { return m_methods->LastRunMethods(); }

 private:
  std::shared_ptr<sim::MethodService> m_methods = std::make_shared<sim::MethodService>();
};

}  // namespace host::sim
