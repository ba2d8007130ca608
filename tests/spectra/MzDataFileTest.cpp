// mzML and mzXML through ProteoWizard: files msconvert made from EA018303 (data/README.md).
#include "spectra/MzDataFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "spectra/FragmentChoice.h"
#include "spectra/SpectrumData.h"
#include "spectra/SpectrumFiles.h"

namespace {

using spectra::Polarity;
using spectra::Spectrum;
using testing::HasSubstr;

std::vector<Spectrum> readXml(const std::string& path) { return spectra::readSpectra(path, spectra::readMzData); }

std::string refusal(const std::string& path) {
  try {
    readXml(path);
  } catch (const platform::Error& e) {
    return e.description();
  }
  return "read";
}

TEST(MzDataFile, ReadsWhatMsconvertWroteAsTheRecordHoldsIt) {
  const Spectrum record = spectra::readSpectra(test::spectrumData("MSBNK-Eawag-EA018303.txt")).at(0);
  for (const char* name : {"EA018303.mzML", "EA018303.mzXML", "EA018303-nce.mzML"}) {
    const auto read = readXml(test::spectrumData(name));
    ASSERT_EQ(1u, read.size()) << name;
    const Spectrum& s = read[0];
    EXPECT_EQ(test::spectrumData(name), s.file);
    EXPECT_FALSE(s.id.empty()) << name;
    EXPECT_EQ(record.precursorMz, s.precursorMz) << name;
    EXPECT_EQ(Polarity::Positive, s.polarity) << name;
    EXPECT_EQ(2, s.msLevel) << name;
    ASSERT_EQ(record.peaks.size(), s.peaks.size()) << name;
    for (std::size_t i = 0; i < s.peaks.size(); ++i) {
      // 64-bit arrays keep the record's numbers as they were parsed.
      EXPECT_EQ(record.peaks[i].mz, s.peaks[i].mz) << name;
      EXPECT_EQ(record.peaks[i].intensity, s.peaks[i].intensity) << name;
    }
  }
  EXPECT_FALSE(readXml(test::spectrumData("EA018303.mzML")).at(0).collisionEnergy.value);
  const auto energy = readXml(test::spectrumData("EA018303-nce.mzML")).at(0).collisionEnergy;
  EXPECT_EQ(30.0, energy.value);
  EXPECT_EQ("% (normalized)", energy.scale);
  EXPECT_EQ("30 % (normalized)", energy.text);
}

TEST(MzDataFile, GivesTheSameFragmentsAsTheRecord) {
  const auto fromRecord = spectra::chooseFragments(spectra::readSpectra(test::spectrumData("MSBNK-Eawag-EA018303.txt")));
  const auto fromMzml = spectra::chooseFragments(readXml(test::spectrumData("EA018303.mzML")));
  ASSERT_EQ(fromRecord.fragments.size(), fromMzml.fragments.size());
  for (std::size_t i = 0; i < fromRecord.fragments.size(); ++i)
    EXPECT_EQ(fromRecord.fragments[i].mz, fromMzml.fragments[i].mz);
}

TEST(MzDataFile, RefusesProfileSpectraBrokenFilesAndAProgramWithoutTheReader) {
  test::TempFolder folder;
  const std::string text = test::spectrumText("EA018303-nce.mzML");
  // The file's content and its spectrum both say so.
  const std::string centroid = R"(accession="MS:1000127" name="centroid spectrum")";
  const std::string profileParam = R"(accession="MS:1000128" name="profile spectrum")";
  const auto profile =
      folder.write("profile.mzML", test::replaced(test::replaced(text, centroid, profileParam), centroid, profileParam));
  EXPECT_THAT(refusal(profile), HasSubstr(profile + ": spectrum index=0 is a profile spectrum"));
  const auto cut = folder.write("cut.mzML", text.substr(0, text.find("<binaryDataArrayList")));
  EXPECT_THAT(refusal(cut), HasSubstr(cut + ": ProteoWizard cannot read it"));
  const auto plain = test::spectrumData("EA018303.mzML");
  try {
    spectra::readSpectra(plain);
    FAIL() << "read without ProteoWizard";
  } catch (const platform::Error& e) {
    EXPECT_THAT(e.description(), HasSubstr(plain + ": mzML and mzXML are read through ProteoWizard"));
  }
}

TEST(MzDataFile, TellsTheXmlFormatsByTheirRootElement) {
  EXPECT_TRUE(spectra::looksLikeMzData("<?xml version=\"1.0\"?>\n<!-- run 1 -->\n<indexedmzML xmlns=\"x\">"));
  EXPECT_TRUE(spectra::looksLikeMzData("\xEF\xBB\xBF<mzXML>"));
  EXPECT_TRUE(spectra::looksLikeMzData("<mzML\n version=\"1.1\">"));
  EXPECT_FALSE(spectra::looksLikeMzData("<?xml version=\"1.0\"?>\n<TraML>"));
  EXPECT_FALSE(spectra::looksLikeMzData("<mzMLx>"));
  EXPECT_FALSE(spectra::looksLikeMzData("BEGIN IONS\n"));
}

}  // namespace
