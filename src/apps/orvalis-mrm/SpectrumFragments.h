#pragma once
// Fragments taken from measured spectra: --spectrum FILE... [--top N] on generate and
// transitions in place of --fragment, and the fragments command that prints them.

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace orvalis_mrm {

/// What the user gave.
struct SpectrumOptions {
  std::vector<std::string> files;  ///< --spectrum, one file or many of one precursor
  std::optional<std::string> top;  ///< --top, how many fragments
  bool given() const { return !files.empty(); }
};

/// Adds --spectrum and --top (which needs it) to a command that has --fragment.
void addSpectrumOptions(CLI::App* cmd, SpectrumOptions& options);

/// With --spectrum: the chosen fragments in place of `fragments` (as --fragment MZ:CE would give
/// them), each told on standard error with its energy's scale, and the parent m/z checked against
/// the spectra's precursor: taken from it when neither `parent` nor a parent formula is given, a
/// usage error when `parent` lies more than kSameParentMz from it. Without it nothing changes.
/// @throw CLI::ValidationError for --spectrum with --fragment or a --top out of range,
/// platform::Error for a spectrum file that cannot be read or gives no fragment.
void takeSpectrumFragments(const SpectrumOptions& options, std::vector<std::string>& fragments,
                           std::optional<std::string>& parent, bool parentFormula);

}  // namespace orvalis_mrm
