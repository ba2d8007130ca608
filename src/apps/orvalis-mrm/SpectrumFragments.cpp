#include "SpectrumFragments.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <set>

#include "Commands.h"
#include "OptionValues.h"
#include "apps/PrivateLibrary.h"
#include "apps/RunCommandLine.h"
#include "apps/StandardStream.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/LocaleNumbers.h"
#include "settings/MProcPrefs.h"
#include "spectra/FragmentChoice.h"
#include "spectra/MzDataFile.h"
#include "spectra/SpectrumFiles.h"

namespace orvalis_mrm {

namespace {

/// A parent m/z this close to the spectra's precursor is the same ion: a quadrupole at unit
/// resolution isolates both.
constexpr double kSameParentMz = 0.5;
/// The chosen m/z are written to 0.1 mDa, far below any transition's tolerance: a 32-bit m/z
/// array's last digits are noise.
constexpr int kMzDecimals = 4;
/// The most fragments the command prints.
constexpr int kMaxPrintedFragments = 100;

std::string shownNumber(double v) { return platform::formatGeneral(v, platform::currentLocale()); }

// Loaded at the first mzML or mzXML file and kept: ProteoWizard and its Boost libraries are
// more than the other commands should load at every start.
spectra::MzDataReadFunction loadMzDataModule() {
  static const auto entry = reinterpret_cast<spectra::MzDataReadFunction>(
      apps::privateModuleEntry(ORV_MZDATA_MODULE_FILE, ORV_INSTALLED_MODULE_DIR, ORV_BUILT_MODULE_DIR,
                               spectra::kMzDataReadSymbol, "reading mzML and mzXML (--spectrum) needs the module"));
  return entry;
}

std::vector<spectra::Spectrum> readWithModule(const std::string& path) {
  std::vector<spectra::Spectrum> out;
  loadMzDataModule()(path, out);
  return out;
}

int topOf(const SpectrumOptions& o, int most) {
  if (!o.top) return spectra::kDefaultFragments;
  const auto top = wholeNumber(*o.top);
  if (!top || *top < 1 || *top > most)
    refuseValue("--top", "a whole number of fragments from 1 to " + std::to_string(most), *o.top);
  return *top;
}

spectra::FragmentChoice choose(const SpectrumOptions& o, int top) {
  std::vector<spectra::Spectrum> all;
  for (const auto& file : o.files) {
    auto read = spectra::readSpectra(file, readWithModule);
    if (read.empty())
      throw platform::makeError(platform::Failure::InvalidArgument, file + ": no spectrum in the file");
    all.insert(all.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  }
  return spectra::chooseFragments(all, top);
}

double rounded(double mz) {
  const double scale = std::pow(10.0, kMzDecimals);
  return std::round(mz * scale) / scale;
}

/// MZ:CE, or MZ where the spectrum gives no one energy: the --fragment form.
std::string fragmentText(const spectra::ChosenFragment& f) {
  std::string text = shownNumber(rounded(f.mz));
  if (f.collisionEnergy.value) text += ":" + shownNumber(*f.collisionEnergy.value);
  return text;
}

// Standard output keeps to the fragments a script feeds to --fragment; what each is and the scale
// of its energy go to standard error.
void tellChoice(const spectra::FragmentChoice& choice) {
  std::string text;
  std::set<std::string> scales;
  bool unknown = false;
  for (std::size_t i = 0; i < choice.fragments.size(); ++i) {
    const auto& f = choice.fragments[i];
    const auto& ce = f.collisionEnergy;
    std::string energy;
    if (ce.value) {
      energy = "CE " + shownNumber(*ce.value) + (ce.scale.empty() ? " (scale not stated)" : " " + ce.scale);
      scales.insert(ce.scale);
    } else {
      energy = ce.text.empty() ? "no energy stated" : "no single energy (\"" + ce.text + "\")";
      unknown = true;
    }
    text += "fragment " + std::to_string(i + 1) + ": m/z " + shownNumber(rounded(f.mz)) + ", " +
            shownNumber(std::round(f.relativeIntensity * 1000) / 10) + " % of its spectrum's base peak, " + energy +
            ": " + f.file + ", spectrum " + f.spectrumId + "\n";
  }
  for (const auto& scale : scales)
    if (scale != "eV")
      text += "note: the energies are the spectra's own scale, \"" + (scale.empty() ? std::string("not stated") : scale) +
              "\", not volts: a method takes its CE in volts\n";
  if (unknown) text += "note: a fragment without a known energy is written as MZ alone (--ce-predict gives one)\n";
  apps::printMessage("orvalis-mrm", text);
}

}  // namespace

void addSpectrumOptions(CLI::App* cmd, SpectrumOptions& o) {
  auto* spectrum =
      cmd->add_option("--spectrum", o.files,
                      "measured product-ion spectra of the parent (MassBank record, MSP, MGF, mzML, mzXML; one "
                      "file or many of one precursor): their most intense fragments, in place of --fragment")
          ->type_name("FILE...")
          ->check(apps::notStandardStream("standard input", "read as a spectrum"));
  cmd->add_option("--top", o.top, "with --spectrum: how many fragments, the most intense first (default " +
                                      std::to_string(spectra::kDefaultFragments) + ")")
      ->type_name("N")
      ->needs(spectrum);
}

void takeSpectrumFragments(const SpectrumOptions& o, std::vector<std::string>& fragments,
                           std::optional<std::string>& parent, bool parentFormula) {
  if (!o.given()) return;
  if (!fragments.empty())
    throw CLI::ValidationError("--spectrum", "takes the fragments from the spectra in place of --fragment: give one of the two");
  const int top = topOf(o, orvalis::kFragmentSlots);
  const auto choice = choose(o, top);
  const auto& locale = platform::currentLocale();
  if (parent) {
    if (platform::isNumber(*parent, locale, platform::NumberForm::Typed) &&
        std::fabs(platform::localeNumber(*parent, locale, platform::NumberForm::Typed) - choice.precursorMz) > kSameParentMz)
      throw CLI::ValidationError("--spectrum", "the spectra are of precursor m/z " + shownNumber(choice.precursorMz) +
                                                   ", not of the parent m/z " + *parent + " (--parent)");
  } else if (!parentFormula) {
    parent = shownNumber(choice.precursorMz);
    apps::printMessage("orvalis-mrm", "note: the parent m/z is the spectra's precursor, " + *parent);
  }
  fragments.clear();
  for (const auto& f : choice.fragments) fragments.push_back(fragmentText(f));
  tellChoice(choice);
}

void addFragmentsCommand(CLI::App& app) {
  auto options = std::make_shared<SpectrumOptions>();
  auto* cmd = app.add_subcommand("fragments",
                                 "print the most intense fragments of measured spectra of one precursor, one a line "
                                 "as MZ:CE (the --fragment form; MZ alone where no energy is known)");
  addSpectrumOptions(cmd, *options);
  cmd->get_option("--spectrum")->required();
  cmd->callback([options] {
    const auto choice = choose(*options, topOf(*options, kMaxPrintedFragments));
    for (const auto& f : choice.fragments) std::cout << fragmentText(f) << '\n';
    std::cout << std::flush;
    tellChoice(choice);
  });
}

}  // namespace orvalis_mrm
