#include "spectra/FragmentChoice.h"

#include <algorithm>
#include <cmath>

#include "platform/ErrorTable.h"
#include "platform/LocaleNumbers.h"

namespace spectra {

namespace {

std::string shown(double v) { return platform::formatGeneral(v, platform::currentLocale()); }

std::string named(const Spectrum& s) { return s.file + ": spectrum " + s.id; }

platform::Error refused(const std::string& what) {
  return platform::makeError(platform::Failure::InvalidArgument, what);
}

bool sameIon(double a, double b) noexcept { return std::fabs(a - b) <= ionTolerance(std::max(a, b)); }

// Every spectrum of a series is of the first one's precursor, polarity and MS level: product
// ions of another ion would be written as this parent's transitions. A file that does not state
// the polarity or level (an MGF without CHARGE) says nothing against the others. Its energies are on one
// scale: fragments at 20 eV and at 35 % (nominal) would reach one method as if both were volts.
void checkOneSeries(const std::vector<Spectrum>& spectra) {
  const Spectrum& first = spectra.front();
  const Spectrum* scaled = nullptr;  // the first spectrum that states an energy
  const Spectrum* polar = nullptr;   // ... a polarity
  const Spectrum* levelled = nullptr;  // ... an MS level
  for (const Spectrum& s : spectra) {
    if (s.collisionEnergy.value) {
      if (!scaled) scaled = &s;
      else if (s.collisionEnergy.scale != scaled->collisionEnergy.scale)
        throw refused(named(s) + " states its energy as \"" + s.collisionEnergy.text + "\", on another scale than \"" +
                      scaled->collisionEnergy.text + "\" of " + named(*scaled) + ": a series keeps one instrument's scale");
    }
    if (!s.precursorMz)
      throw refused(named(s) + " states no precursor m/z (an MS1 spectrum, or a product-ion spectrum without it)");
    if (!sameIon(*s.precursorMz, *first.precursorMz))
      throw refused(named(s) + " is of precursor m/z " + shown(*s.precursorMz) + ", not " +
                    shown(*first.precursorMz) + " as " + named(first));
    if (s.polarity != Polarity::Unknown) {
      if (!polar) polar = &s;
      else if (s.polarity != polar->polarity)
        throw refused(named(s) + " is of " + polarityName(s.polarity) + " polarity, not " +
                      polarityName(polar->polarity) + " as " + named(*polar));
    }
    if (s.msLevel != 0) {
      if (!levelled) levelled = &s;
      else if (s.msLevel != levelled->msLevel)
        throw refused(named(s) + " is of MS level " + std::to_string(s.msLevel) + ", not " +
                      std::to_string(levelled->msLevel) + " as " + named(*levelled));
    }
  }
}

}  // namespace

double ionTolerance(double mz) noexcept {
  return mz > kPpmAboveMz ? mz * kIonTolerancePpm * 1e-6 : kIonToleranceDa;
}

FragmentChoice chooseFragments(const std::vector<Spectrum>& spectra, int top) {
  if (spectra.empty()) throw refused("no spectra to choose fragments from");
  if (top < 1) throw refused("at least one fragment is chosen, not " + std::to_string(top));
  checkOneSeries(spectra);

  // Every peak that passes, with its share of its own spectrum's base peak: light records, as a
  // run's file gives hundreds of thousands; only the chosen become fragments with their texts.
  struct Candidate {
    double mz, share;
    std::size_t spectrum, order;  // order: the peak's place over all spectra, for ties
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < spectra.size(); ++i) {
    const Spectrum& s = spectra[i];
    double base = 0;
    for (const Peak& p : s.peaks) base = std::max(base, p.intensity);
    if (!(base > 0)) continue;
    const double highest = *s.precursorMz - kMinPrecursorDistance;
    for (const Peak& p : s.peaks) {
      const double share = p.intensity / base;
      if (p.mz > kMinFragmentMz && p.mz <= highest && share >= kMinRelativeIntensity)
        candidates.push_back({p.mz, share, i, candidates.size()});
    }
  }
  // Most intense first, the earlier spectrum (then peak) first among equals: an ion then takes its
  // highest share, and that spectrum's m/z and energy, from the first peak of it met. A heap: the
  // few ions chosen lie among the first candidates taken, and a run's hundreds of thousands need
  // no full sort.
  const auto later = [](const Candidate& a, const Candidate& b) {
    if (a.share != b.share) return a.share < b.share;
    return a.order > b.order;
  };
  std::make_heap(candidates.begin(), candidates.end(), later);
  FragmentChoice choice;
  choice.precursorMz = *spectra.front().precursorMz;
  for (auto end = candidates.end(); end != candidates.begin() && choice.fragments.size() < static_cast<std::size_t>(top);
       --end) {
    std::pop_heap(candidates.begin(), end, later);
    const Candidate& c = *(end - 1);
    const bool known = std::any_of(choice.fragments.begin(), choice.fragments.end(),
                                   [&](const ChosenFragment& f) { return sameIon(f.mz, c.mz); });
    if (known) continue;
    const Spectrum& s = spectra[c.spectrum];
    choice.fragments.push_back({c.mz, c.share, s.collisionEnergy, s.file, s.id});
  }
  if (choice.fragments.empty()) {
    std::string files;
    for (const Spectrum& s : spectra)
      if (files.find(s.file) == std::string::npos) files += (files.empty() ? "" : ", ") + s.file;
    throw refused(files + ": no peak above m/z " + shown(kMinFragmentMz) + ", at least " +
                  shown(kMinPrecursorDistance) + " below the precursor m/z " + shown(choice.precursorMz) +
                  " and of at least " + shown(kMinRelativeIntensity * 100) + " % of its spectrum's base peak");
  }
  return choice;
}

}  // namespace spectra
