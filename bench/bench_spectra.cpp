// Spectrum files at the size of a targeted run: 2,000 product-ion spectra of one precursor, 200
// peaks each, as MGF. Our MGF reader against ProteoWizard's reading the same file in the same run
// (the library the project would otherwise use for it), ProteoWizard reading the same spectra as
// mzML (readMzData), and the choice of five fragments over all 2,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <boost/make_shared.hpp>

#include "pwiz/data/msdata/DefaultReaderList.hpp"
#include "pwiz/data/msdata/MSDataFile.hpp"
#include "spectra/FragmentChoice.h"
#include "spectra/MzDataFile.h"
#include "spectra/SpectrumFiles.h"

namespace {

constexpr int kSpectra = 2000;
constexpr int kPeaks = 200;

/// The MGF and its mzML (written by ProteoWizard from the MGF), once per process, removed at exit.
class BenchFiles {
 public:
  BenchFiles() {
    std::string folder = (std::filesystem::temp_directory_path() / "orv-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    m_folder = folder;
    mgf = folder + "/run.mgf";
    mzml = folder + "/run.mzML";
    std::mt19937 random(42);
    std::uniform_real_distribution<double> mz(50, 310), intensity(10, 1e6);
    std::string text;
    char line[64];
    for (int s = 0; s < kSpectra; ++s) {
      text += "BEGIN IONS\nTITLE=scan " + std::to_string(s + 1) + "\nPEPMASS=311.0809\nCHARGE=1+\nCOLLISION_ENERGY=" +
              std::to_string(10 + s % 8 * 5) + "\n";
      for (int p = 0; p < kPeaks; ++p) {
        std::snprintf(line, sizeof line, "%.4f %.1f\n", mz(random), intensity(random));
        text += line;
      }
      text += "END IONS\n";
    }
    FILE* f = std::fopen(mgf.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
    pwiz::msdata::MSDataFile read(mgf, &mgfReader());
    pwiz::msdata::MSDataFile::WriteConfig config;
    config.binaryDataEncoderConfig.precision = pwiz::msdata::BinaryDataEncoder::Precision_64;
    pwiz::msdata::MSDataFile::write(read, mzml, config);
  }
  ~BenchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
  static const pwiz::msdata::ReaderList& mgfReader() {
    static const pwiz::msdata::ReaderList readers = [] {
      pwiz::msdata::ReaderList list;
      list.push_back(boost::make_shared<pwiz::msdata::Reader_MGF>());
      return list;
    }();
    return readers;
  }
  std::string mgf, mzml;

 private:
  std::string m_folder;
};

const BenchFiles& files() {
  static const BenchFiles f;
  return f;
}

// The files are made before the first timed round.
void OursReadMgf(benchmark::State& state) {
  const std::string path = files().mgf;
  for (auto _ : state) {
    auto spectra = spectra::readSpectra(path);
    benchmark::DoNotOptimize(spectra.data());
  }
}
BENCHMARK(OursReadMgf)->Unit(benchmark::kMillisecond);

// The baseline: every spectrum with its peaks as pairs, as ours hands them out.
void ProteoWizardReadMgf(benchmark::State& state) {
  const std::string path = files().mgf;
  for (auto _ : state) {
    pwiz::msdata::MSDataFile file(path, &BenchFiles::mgfReader());
    const auto& list = *file.run.spectrumListPtr;
    std::vector<pwiz::msdata::MZIntensityPair> pairs;
    std::size_t peaks = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      list.spectrum(i, true)->getMZIntensityPairs(pairs);
      peaks += pairs.size();
    }
    if (peaks != std::size_t{kSpectra} * kPeaks) std::abort();
  }
}
BENCHMARK(ProteoWizardReadMgf)->Unit(benchmark::kMillisecond);

void ReadMzmlThroughProteoWizard(benchmark::State& state) {
  const std::string path = files().mzml;
  for (auto _ : state) {
    auto spectra = spectra::readSpectra(path, spectra::readMzData);
    if (spectra.size() != kSpectra) std::abort();
  }
}
BENCHMARK(ReadMzmlThroughProteoWizard)->Unit(benchmark::kMillisecond);

void ChooseFragments(benchmark::State& state) {
  const auto spectra = spectra::readSpectra(files().mgf);
  for (auto _ : state) {
    auto choice = spectra::chooseFragments(spectra);
    benchmark::DoNotOptimize(choice.fragments.data());
  }
}
BENCHMARK(ChooseFragments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
