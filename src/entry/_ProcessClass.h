#pragma once
// The one interface of the script's entry class, as the host calls it.

#include <cstdint>
#include <string>

#include "platform/ComponentModel.h"

namespace orvalis {

/// The operations the host calls at fixed moments of a script's life, in their table order.
class _ProcessClass : public virtual platform::com::Object {
 public:
  /// The user started the script: description window and/or preferences dialog, by the keys held.
  virtual void ProcessActive() = 0;
  /// Shows the description window modally. @throw Error when the window fails.
  virtual void ShowDesc() = 0;
  /// Start of a batch: nothing visible. @throw Error
  virtual void BatchStart() = 0;
  /// End of a batch: nothing.
  virtual void BatchEnd() = 0;
  /// Before each sample: neither argument is read or changed.
  virtual void SampleStart(std::string& fileName, int16_t& sampleIndex) = 0;
  /// Shows the preferences dialog modally. @throw Error when it fails to load.
  virtual void ShowPrefs() = 0;
  /// After each sample: neither argument is read or changed.
  virtual void SampleEnd(std::string& fileName, int16_t& sampleIndex) = 0;
};

}  // namespace orvalis
