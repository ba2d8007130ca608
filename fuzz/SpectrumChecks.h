#pragma once
// What every spectrum reader's output and the choice made from it must hold, for the fuzz targets.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Error.h"
#include "spectra/FragmentChoice.h"
#include "spectra/Spectrum.h"

namespace fuzz {

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

/// Peaks finite and positive, and a choice (where one is made) within its rules.
inline void checkSpectra(const std::vector<spectra::Spectrum>& read) {
  for (const auto& s : read) {
    check(!s.id.empty(), "a spectrum without a name");
    if (s.precursorMz) check(std::isfinite(*s.precursorMz) && *s.precursorMz > 0, "precursor m/z");
    if (s.collisionEnergy.value) check(std::isfinite(*s.collisionEnergy.value), "energy");
    for (const auto& p : s.peaks) check(std::isfinite(p.mz) && p.mz > 0 && std::isfinite(p.intensity) && p.intensity >= 0, "peak");
  }
  constexpr int kTop = 3;
  try {
    const auto choice = spectra::chooseFragments(read, kTop);
    check(!choice.fragments.empty() && choice.fragments.size() <= kTop, "fragment count");
    for (std::size_t i = 0; i < choice.fragments.size(); ++i) {
      const auto& f = choice.fragments[i];
      check(f.mz > spectra::kMinFragmentMz && f.mz <= choice.precursorMz - spectra::kMinPrecursorDistance, "fragment m/z");
      check(f.relativeIntensity >= spectra::kMinRelativeIntensity && f.relativeIntensity <= 1, "fragment share");
      if (i > 0) check(f.relativeIntensity <= choice.fragments[i - 1].relativeIntensity, "most intense first");
      for (std::size_t j = 0; j < i; ++j)
        check(std::fabs(f.mz - choice.fragments[j].mz) > spectra::ionTolerance(std::max(f.mz, choice.fragments[j].mz)),
              "one ion chosen twice");
    }
  } catch (const platform::Error&) {
  }
}

}  // namespace fuzz
