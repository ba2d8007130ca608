#include "spectra/FragmentChoice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "spectra/SpectrumData.h"
#include "spectra/SpectrumFiles.h"

namespace {

using spectra::ChosenFragment;
using spectra::Polarity;
using spectra::Spectrum;
using testing::HasSubstr;

std::vector<Spectrum> records(std::initializer_list<const char*> accessions) {
  std::vector<Spectrum> out;
  for (const char* a : accessions) {
    auto read = spectra::readSpectra(test::spectrumData(std::string(a) + ".txt"));
    out.insert(out.end(), read.begin(), read.end());
  }
  return out;
}

/// (m/z, energy text) of each chosen fragment, in order.
std::vector<std::pair<double, std::string>> chosen(const std::vector<Spectrum>& spectra, int top = 5) {
  std::vector<std::pair<double, std::string>> out;
  for (const ChosenFragment& f : spectra::chooseFragments(spectra, top).fragments)
    out.emplace_back(f.mz, f.collisionEnergy.text);
  return out;
}

Spectrum synthetic(std::vector<spectra::Peak> peaks, double precursor = 300) {
  Spectrum s;
  s.file = "made.mgf";
  s.id = "scan 1";
  s.precursorMz = precursor;
  s.polarity = Polarity::Positive;
  s.msLevel = 2;
  s.peaks = std::move(peaks);
  return s;
}

std::string refusal(const std::vector<Spectrum>& spectra) {
  try {
    spectra::chooseFragments(spectra);
  } catch (const platform::Error& e) {
    return e.description();
  }
  return "chosen";
}

// MSBNK-Eawag-EA018303, sulfadimethoxine [M+H]+ 311.0809 at 30 % (nominal): the precursor is the
// base peak but no fragment, 92.0494 (4.4 %) and 65.0385 fall short of 5 %.
TEST(FragmentChoice, TakesTheMostIntenseProductIonsOfOneSpectrum) {
  using P = std::pair<double, std::string>;
  EXPECT_EQ((std::vector<P>{{156.0768, "30 % (nominal)"}, {156.0114, "30 % (nominal)"}, {245.1033, "30 % (nominal)"},
                            {108.0444, "30 % (nominal)"}, {218.023, "30 % (nominal)"}}),
            chosen(records({"MSBNK-Eawag-EA018303"})));
  EXPECT_EQ((std::vector<P>{{156.0768, "30 % (nominal)"}, {156.0114, "30 % (nominal)"}}),
            chosen(records({"MSBNK-Eawag-EA018303"}), 2));
}

// EA018303, EA018304, EA018306: the same precursor at 30, 45 and 75 % (nominal). Each ion counts with
// its best share and takes the m/z and energy of that spectrum; 156.0768 and 108.0444 are both base
// peaks (of 45 and 75), and the spectrum given first wins the tie.
TEST(FragmentChoice, AnIonOfAnEnergySeriesTakesTheEnergyWhereItIsStrongest) {
  using P = std::pair<double, std::string>;
  EXPECT_EQ((std::vector<P>{{156.0768, "45 % (nominal)"}, {108.0444, "75 % (nominal)"}, {92.0495, "75 % (nominal)"},
                            {156.0113, "45 % (nominal)"}, {65.0385, "75 % (nominal)"}}),
            chosen(records({"MSBNK-Eawag-EA018303", "MSBNK-Eawag-EA018304", "MSBNK-Eawag-EA018306"})));
  const auto reversed = chosen(records({"MSBNK-Eawag-EA018306", "MSBNK-Eawag-EA018304", "MSBNK-Eawag-EA018303"}));
  EXPECT_EQ((P{108.0444, "75 % (nominal)"}), reversed.at(0));
  EXPECT_EQ((P{156.0768, "45 % (nominal)"}), reversed.at(1));
}

TEST(FragmentChoice, KeepsPeaksByMzAndShareAtTheEdges) {
  struct Case {
    const char* what;
    spectra::Peak peak;
    bool kept;
  };
  // The base peak at 150 (1000) and the precursor at 300.
  for (const Case& c : {Case{"at m/z 50", {50.0, 500}, false}, Case{"just above m/z 50", {50.001, 500}, true},
                        Case{"2 below the precursor", {298.0, 500}, true},
                        Case{"less than 2 below it", {298.001, 500}, false}, Case{"5 % of the base", {120, 50}, true},
                        Case{"just under 5 %", {120, 49.9}, false}}) {
    const auto got = chosen({synthetic({{150, 1000}, c.peak})});
    const bool kept = got.size() == 2 && got[1].first == c.peak.mz;
    EXPECT_EQ(c.kept, kept) << c.what;
  }
}

TEST(FragmentChoice, PeaksOfOneIonMergeWithin5MilliDaltonOr10PpmAbove500) {
  struct Case {
    double a, b;
    bool oneIon;
  };
  for (const Case& c : {Case{150.000, 150.005, true}, Case{150.000, 150.0051, false}, Case{800.000, 800.008, true},
                        Case{800.000, 800.0081, false}, Case{500.000, 500.005, true}}) {
    // Two spectra at different energies, the second peak stronger there.
    auto low = synthetic({{c.a, 1000}}, 900);
    low.collisionEnergy = spectra::parseCollisionEnergy("20 eV");
    auto high = synthetic({{c.b, 1000}, {200, 2000}}, 900);
    high.collisionEnergy = spectra::parseCollisionEnergy("40 eV");
    const auto got = chosen({low, high});
    EXPECT_EQ(c.oneIon ? 2u : 3u, got.size()) << c.a << " " << c.b;
    // The ion's share is 1 in the first spectrum and 0.5 in the second: it keeps the first's m/z and energy.
    EXPECT_EQ((std::pair<double, std::string>{c.a, "20 eV"}), got.at(0)) << c.a;
  }
}

TEST(FragmentChoice, RefusesSpectraOfAnotherIonNamingFileAndSpectrum) {
  const auto series = records({"MSBNK-Eawag-EA018303", "MSBNK-Eawag-EA018304"});
  const std::string second = test::spectrumData("MSBNK-Eawag-EA018304.txt") + ": spectrum MSBNK-Eawag-EA018304";

  auto other = series;
  other[1].precursorMz = 325.0965;
  EXPECT_THAT(refusal(other), HasSubstr(second + " is of precursor m/z 325.0965, not 311.0809"));
  other = series;
  other[1].precursorMz = 311.0809 + 0.004;  // the same ion within the tolerance
  EXPECT_EQ("chosen", refusal(other));
  other = series;
  other[1].polarity = Polarity::Negative;
  EXPECT_THAT(refusal(other), HasSubstr(second + " is of negative polarity, not positive"));
  other = series;
  other[1].msLevel = 3;
  EXPECT_THAT(refusal(other), HasSubstr(second + " is of MS level 3, not 2"));
  // Unstated says nothing against the others; the first that states one is the reference.
  other = series;
  other[0].polarity = Polarity::Unknown;
  other[0].msLevel = 0;
  EXPECT_EQ("chosen", refusal(other));
  other[1].polarity = Polarity::Negative;
  other.push_back(series[0]);
  EXPECT_THAT(refusal(other), HasSubstr("spectrum MSBNK-Eawag-EA018303 is of positive polarity, not negative as " + second));
  // MSBNK-Athens_Univ-AU100902: the same ion at 20 eV on a Q-TOF.
  other = series;
  other.push_back(records({"MSBNK-Athens_Univ-AU100902"}).at(0));
  EXPECT_THAT(refusal(other), HasSubstr("spectrum MSBNK-Athens_Univ-AU100902 states its energy as \"20 eV\", on another "
                                        "scale than \"30 % (nominal)\" of "));
  other.back().collisionEnergy = spectra::parseCollisionEnergy("Ramp 10-30 eV");  // no one energy: no scale to mix
  EXPECT_EQ("chosen", refusal(other));
  other = series;
  other[1].precursorMz.reset();
  EXPECT_THAT(refusal(other), HasSubstr(second + " states no precursor m/z"));
}

TEST(FragmentChoice, SpectraWithoutAUsablePeakAreAnErrorNotAnEmptyChoice) {
  // Only the precursor, a low ion and a weak one.
  EXPECT_THAT(refusal({synthetic({{300, 1000}, {45, 900}, {150, 10}})}),
              HasSubstr("made.mgf: no peak above m/z 50, at least 2 below the precursor m/z 300"));
  EXPECT_THAT(refusal({synthetic({})}), HasSubstr("made.mgf: no peak"));
  EXPECT_THAT(refusal({}), HasSubstr("no spectra"));
}

}  // namespace
