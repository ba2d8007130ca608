// The MSP and MGF readers, against the MassBank record they were written from (data/README.md).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "spectra/MgfFile.h"
#include "spectra/MspFile.h"
#include "spectra/SpectrumData.h"
#include "spectra/SpectrumFiles.h"

namespace {

using spectra::Polarity;
using spectra::Spectrum;
using testing::HasSubstr;

template <typename Read>
std::string errorOf(Read read, const std::string& text) {
  try {
    read(text, "lib.txt");
  } catch (const platform::Error& e) {
    return e.description();
  }
  return "no error";
}

std::vector<std::pair<double, double>> peaksOf(const Spectrum& s) {
  std::vector<std::pair<double, double>> out;
  for (const auto& p : s.peaks) out.emplace_back(p.mz, p.intensity);
  return out;
}

// EA018303 as MSP and as MGF: the same spectrum whatever the file's kind.
TEST(PlainTextFormats, ReadTheSameSpectrumAsTheMassBankRecord) {
  const Spectrum record = spectra::readSpectra(test::spectrumData("MSBNK-Eawag-EA018303.txt")).at(0);
  for (const char* name : {"EA018303.msp", "EA018303.mgf"}) {
    const auto read = spectra::readSpectra(test::spectrumData(name));
    ASSERT_EQ(1u, read.size()) << name;
    const Spectrum& s = read[0];
    EXPECT_EQ("MSBNK-Eawag-EA018303", s.id) << name;
    EXPECT_EQ(record.precursorMz, s.precursorMz) << name;
    EXPECT_EQ(Polarity::Positive, s.polarity) << name;
    EXPECT_EQ(2, s.msLevel) << name;
    EXPECT_EQ("30 % (nominal)", s.collisionEnergy.text) << name;
    EXPECT_EQ(30.0, s.collisionEnergy.value) << name;
    EXPECT_EQ(peaksOf(record), peaksOf(s)) << name;
  }
  EXPECT_EQ("[M+H]+", spectra::readSpectra(test::spectrumData("EA018303.msp")).at(0).precursorType);
}

TEST(PlainTextFormats, MspTakesTheSpellingsOfItsWriters) {
  // NIST's pairs several to a line with annotations; MS-DIAL's upper-case keys; no blank line between.
  const std::string text =
      "NAME: one\nPRECURSORMZ: 200.1\nIONMODE: Negative\nCollision_energy: 20 eV\nNum peaks: 3\n"
      "60.5 10 \"y1\"; 70.25 20; 80 30\n"
      "Name: two\nPrecursor_mz: 200.1\nSpectrum_type: MS3\nNum Peaks: 1\n90\t5\n";
  const auto read = spectra::readMsp(text, "lib.msp");
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ("record 1 (one)", read[0].id);
  EXPECT_EQ(Polarity::Negative, read[0].polarity);
  EXPECT_EQ(2, read[0].msLevel);  // a precursor and no type: MS/MS
  EXPECT_EQ(20.0, read[0].collisionEnergy.value);
  EXPECT_EQ((std::vector<std::pair<double, double>>{{60.5, 10}, {70.25, 20}, {80, 30}}), peaksOf(read[0]));
  EXPECT_EQ("record 2 (two)", read[1].id);
  EXPECT_EQ(3, read[1].msLevel);
  EXPECT_EQ(Polarity::Unknown, read[1].polarity);
}

TEST(PlainTextFormats, MgfTakesGlobalParametersAndItsChargeSign) {
  const std::string text =
      "# written by hand\nCHARGE=1-\nCOLLISION_ENERGY=25\n\nBEGIN IONS\nPEPMASS=300.2 1500\n100.1 5\n"
      "END IONS\nBEGIN IONS\nTITLE=second\nPEPMASS=300.2\nCHARGE=2+\nMSLEVEL=3\n110.2\t7 1+\nEND IONS\n";
  const auto read = spectra::readMgf(text, "run.mgf");
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ("spectrum 1", read[0].id);
  EXPECT_EQ(300.2, read[0].precursorMz);
  EXPECT_EQ(Polarity::Negative, read[0].polarity);
  EXPECT_EQ(2, read[0].msLevel);
  EXPECT_EQ(25.0, read[0].collisionEnergy.value);
  EXPECT_EQ("second", read[1].id);
  EXPECT_EQ(Polarity::Positive, read[1].polarity);
  EXPECT_EQ(3, read[1].msLevel);
  EXPECT_EQ((std::vector<std::pair<double, double>>{{110.2, 7}}), peaksOf(read[1]));
}

TEST(PlainTextFormats, RefuseWhatIsNoSpectrumNamingFileAndLine) {
  const auto msp = [](const std::string& t, const std::string& f) { return spectra::readMsp(t, f); };
  const auto mgf = [](const std::string& t, const std::string& f) { return spectra::readMgf(t, f); };
  const std::string mspRecord = test::spectrumText("EA018303.msp");
  const std::string mgfBlock = test::spectrumText("EA018303.mgf");
  // A file cut off in its peaks is no shorter spectrum.
  EXPECT_THAT(errorOf(msp, mspRecord.substr(0, mspRecord.find("218.023"))),
              HasSubstr("lib.txt, line 14: the record begun at line 1 declares 9 peaks but holds 6"));
  EXPECT_THAT(errorOf(mgf, mgfBlock.substr(0, mgfBlock.find("218.023"))),
              HasSubstr("lib.txt, line 11: the block begun at line 1 has no END IONS"));
  EXPECT_THAT(errorOf(msp, test::replaced(mspRecord, "92.0494\t31012.7", "92.0494\tlots")),
              HasSubstr("lib.txt, line 10: \"92.0494\tlots\" is no peak"));
  EXPECT_THAT(errorOf(msp, test::replaced(mspRecord, "92.0494\t31012.7", "92.0494")), HasSubstr("is no peak"));
  EXPECT_THAT(errorOf(msp, test::replaced(mspRecord, "Num Peaks: 9", "Peaks follow")), HasSubstr("no \"Key: value\" line"));
  EXPECT_THAT(errorOf(msp, "Name: x\nPrecursorMZ: 100\n"), HasSubstr("has no Num Peaks"));
  EXPECT_THAT(errorOf(msp, test::replaced(mspRecord, "Spectrum_type: MS2", "Spectrum_type: tandem")),
              HasSubstr("is no MS level"));
  EXPECT_THAT(errorOf(mgf, test::replaced(mgfBlock, "92.0494 31012.7", "92.0494 -3")),
              HasSubstr("lib.txt, line 7: \"92.0494 -3\" is no peak"));
  EXPECT_THAT(errorOf(mgf, test::replaced(mgfBlock, "PEPMASS=311.0809", "PEPMASS=high")), HasSubstr("is no m/z"));
  EXPECT_THAT(errorOf(mgf, "100 5\n"), HasSubstr("outside a BEGIN IONS block"));
  EXPECT_THAT(errorOf(mgf, "BEGIN IONS\nBEGIN IONS\n"), HasSubstr("BEGIN IONS inside the block begun at line 1"));
  EXPECT_THAT(errorOf(mgf, "END IONS\n"), HasSubstr("END IONS without its BEGIN IONS"));
  EXPECT_THAT(errorOf(mgf, "MSLEVEL=two\nBEGIN IONS\nEND IONS\n"), HasSubstr("lib.txt, line 1: MSLEVEL"));
}

}  // namespace
