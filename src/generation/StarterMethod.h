#pragma once
// The starter method as a builder opens it: its acquisition method and the mass spectrometer's
// device method, trimmed to the first period that the new methods keep.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/HostAcqMethod.h"
#include "host/HostMethodService.h"
#include "host/HostMsMethod.h"

namespace orvalis {

/// The device method of kind 0. @throw Error once the device methods run out.
std::shared_ptr<host::HostMsMethod> ExtractMsMethod(host::HostAcqMethod& method);
/// GetDuration() rounded, halves to even. @throw Error 6 beyond 32 bits.
int32_t RoundedDuration(host::HostAcqMethod& method);

/// A starter opened for one builder run.
struct StarterMethod {
  std::shared_ptr<host::HostAcqMethod> acquisition;  ///< the method that is saved under each new name
  std::shared_ptr<host::HostMsMethod> ms;            ///< its mass spectrometer's device method

  /// @throw Error when the host cannot open the method or it has no mass spectrometer.
  static StarterMethod open(host::HostMethodService& service, const std::string& path);
  /// Writes the polarity into the device method when one is given.
  void setPolarity(const std::optional<host::Polarity>& polarity) const;
  /// Deletes every period after the first.
  void keepFirstPeriodOnly() const;
};

}  // namespace orvalis
