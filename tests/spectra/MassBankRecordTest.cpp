#include "spectra/MassBankRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "spectra/SpectrumFiles.h"
#include "spectra/SpectrumData.h"

namespace {

using spectra::Polarity;
using testing::HasSubstr;

std::string errorOf(const std::string& text, const std::string& file = "series.txt") {
  try {
    spectra::readMassBank(text, file);
  } catch (const platform::Error& e) {
    return e.description();
  }
  return "no error";
}

// MSBNK-Eawag-EA018303: sulfadimethoxine, Orbitrap HCD at 30 % (nominal).
TEST(MassBankRecord, ReadsARealRecordWhole) {
  const auto path = test::spectrumData("MSBNK-Eawag-EA018303.txt");
  const auto spectra = spectra::readSpectra(path);
  ASSERT_EQ(1u, spectra.size());
  const auto& s = spectra[0];
  EXPECT_EQ(path, s.file);
  EXPECT_EQ("MSBNK-Eawag-EA018303", s.id);
  EXPECT_EQ(311.0809, s.precursorMz);
  EXPECT_EQ(Polarity::Positive, s.polarity);
  EXPECT_EQ(2, s.msLevel);
  EXPECT_EQ("30 % (nominal)", s.collisionEnergy.text);
  EXPECT_EQ(30.0, s.collisionEnergy.value);
  EXPECT_EQ("% (nominal)", s.collisionEnergy.scale);
  EXPECT_EQ("[M+H]+", s.precursorType);
  ASSERT_EQ(9u, s.peaks.size());
  // The "int." column, not the 0-999 one, and the annotation block's lines are no peaks.
  EXPECT_EQ(65.0385, s.peaks.front().mz);
  EXPECT_EQ(2428.9, s.peaks.front().intensity);
  EXPECT_EQ(311.0809, s.peaks.back().mz);
  EXPECT_EQ(707972.1, s.peaks.back().intensity);
}

TEST(MassBankRecord, KeepsEachLabsEnergyOnItsOwnScale) {
  struct Case {
    const char* file;
    const char* text;
    std::optional<double> value;
    const char* scale;
  };
  for (const Case& c : {
           Case{"MSBNK-Eawag-EA018304.txt", "45 % (nominal)", 45.0, "% (nominal)"},
           Case{"MSBNK-Athens_Univ-AU100902.txt", "20 eV", 20.0, "eV"},
           Case{"MSBNK-BAFG-CSL2311093080.txt", "10", 10.0, ""},
           Case{"MSBNK-Athens_Univ-AU107701.txt", "Ramp 21.9-32.9 eV", std::nullopt, ""},
       }) {
    const auto s = spectra::readSpectra(test::spectrumData(c.file)).at(0);
    EXPECT_EQ(c.text, s.collisionEnergy.text) << c.file;
    EXPECT_EQ(c.value, s.collisionEnergy.value) << c.file;
    EXPECT_EQ(c.scale, s.collisionEnergy.scale) << c.file;
  }
}

TEST(MassBankRecord, EnergyTextsWithoutOneNumberKeepNone) {
  for (const char* text : {"", "Ramp 10-30 eV", "10-30 eV", "20, 40 eV", "HCD"}) {
    const auto energy = spectra::parseCollisionEnergy(text);
    EXPECT_FALSE(energy.value) << text;
    EXPECT_EQ(text, energy.text);
  }
  EXPECT_EQ(35.0, spectra::parseCollisionEnergy(" 35 (nominal) ").value);
  EXPECT_EQ("(nominal)", spectra::parseCollisionEnergy(" 35 (nominal) ").scale);
}

TEST(MassBankRecord, ReadsRecordsOneAfterAnotherAndALastOneWithoutItsEnd) {
  const auto a = test::spectrumText("MSBNK-Eawag-EA018303.txt");
  auto b = test::spectrumText("MSBNK-Eawag-EA018304.txt");
  b = b.substr(0, b.rfind("//"));
  const auto both = spectra::readMassBank(a + "\r\n" + b, "two.txt");
  ASSERT_EQ(2u, both.size());
  EXPECT_EQ("MSBNK-Eawag-EA018303", both[0].id);
  EXPECT_EQ("MSBNK-Eawag-EA018304", both[1].id);
  EXPECT_EQ(15u, both[1].peaks.size());
  EXPECT_EQ("two.txt", both[1].file);
}

TEST(MassBankRecord, OtherPolaritiesAndLevelsAreReadAsWritten) {
  auto text = test::replaced(test::spectrumText("MSBNK-Eawag-EA018303.txt"), "ION_MODE POSITIVE",
                             "ION_MODE NEGATIVE");
  text = test::replaced(text, "MS_TYPE MS2", "MS_TYPE MS3");
  const auto s = spectra::readMassBank(text, "x.txt").at(0);
  EXPECT_EQ(Polarity::Negative, s.polarity);
  EXPECT_EQ(3, s.msLevel);
  const auto full = spectra::readMassBank(test::replaced(text, "MS_TYPE MS3", "MS_TYPE MS"), "x.txt").at(0);
  EXPECT_EQ(1, full.msLevel);
}

TEST(MassBankRecord, RefusesWhatIsNoRecordNamingTheFileAndLine) {
  const auto text = test::spectrumText("MSBNK-Eawag-EA018303.txt");
  // A record cut off in its peaks is no shorter spectrum.
  const auto cut = text.substr(0, text.rfind("  218.023 "));
  EXPECT_THAT(errorOf(cut), HasSubstr("series.txt"));
  EXPECT_THAT(errorOf(cut), HasSubstr("record MSBNK-Eawag-EA018303 declares 9 peaks but holds 6"));
  EXPECT_THAT(errorOf(test::replaced(text, "  155.0685 9279 13", "  155.0685 n/a 13")),
              HasSubstr("series.txt, line 61: \"155.0685 n/a 13\" is no peak"));
  EXPECT_THAT(errorOf(test::replaced(text, "  155.0685 9279", "  -155.0685 9279")), HasSubstr("is no peak"));
  EXPECT_THAT(errorOf(test::replaced(text, "MS_TYPE MS2", "MS_TYPE tandem")), HasSubstr("is no MS level"));
  EXPECT_THAT(errorOf(test::replaced(text, "PK$NUM_PEAK: 9", "PK$NUM_PEAK: many")), HasSubstr("PK$NUM_PEAK"));
}

TEST(MassBankRecord, ASpectrumFileOfNoKnownKindIsRefused) {
  test::TempFolder folder;
  const auto path = folder.write("notes.txt", "m/z intensity\n100 5\n");
  try {
    spectra::readSpectra(path);
    FAIL() << "read";
  } catch (const platform::Error& e) {
    EXPECT_THAT(e.description(), HasSubstr(path));
    EXPECT_THAT(e.description(), HasSubstr("not a spectrum file"));
  }
  EXPECT_THROW(spectra::readSpectra(folder.file("missing.txt")), platform::Error);
}

}  // namespace
