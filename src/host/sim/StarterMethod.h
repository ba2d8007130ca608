#pragma once
// Starter methods: small, valid acquisition methods to begin from (velmora method new, and the
// example methods the host puts into a fresh data folder).

#include <memory>
#include <string>

#include "host/sim/MethodObjects.h"

namespace host::sim {

/// Which experiment the starter's periods hold.
enum class StarterScan {
  Mrm,  ///< one MRM experiment with one mass range
  Ida,  ///< an enhanced-MS survey and an enhanced product-ion experiment, IDA criteria, empty inclusion list
  Q1,   ///< one Q1 full-scan experiment
};

/// What a starter method looks like.
struct StarterOptions {
  StarterScan scan = StarterScan::Mrm;  ///< experiment kind of every period
  int periods = 1;                      ///< 1 to kMaxPeriods
  double duration = 10.0;               ///< total run time in minutes, shared evenly by the periods
  float ceMin = kDefaultCeMin;          ///< the instrument's CE limits
  float ceMax = kDefaultCeMax;
};

/// The starter method in memory. @throw Error 5 for options out of range.
std::shared_ptr<AcqMethod> makeStarterMethod(const StarterOptions& options);

/// Writes a starter method to `path` (replacing a file there). @throw Error as makeStarterMethod
/// and the platform's file failures.
void createStarterMethod(const std::string& path, const StarterOptions& options);

}  // namespace host::sim
