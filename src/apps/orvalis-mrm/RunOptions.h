#pragma once
// The options generate and transitions share, each replacing one field of the dialog, and the
// few rules of their texts that the checks and the notes use too.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "ChemistryOptions.h"
#include "SpectrumFragments.h"
#include "StructureInput.h"
#include "TransitionsOutput.h"

namespace orvalis_mrm {

/// The longest MRM dwell time a run takes, in ms. The host takes any from 0 up; a dwell of 10 s
/// already makes one transition's cycle longer than a chromatographic peak is wide, so a longer
/// one is a slip of the keyboard (1e4 for 1e1), never a method.
inline constexpr double kMaxDwellMs = 10000;

/// The options both commands share: each replaces one field of the dialog.
struct RunOptions {
  std::optional<std::string> parent, starter, name, dwell, max, commonFragments, commonNL;
  std::vector<std::string> fragments;
  SpectrumOptions spectra;  // measured spectra giving the fragments
  bool mrm = false, ida = false, orvalis = false, internal = false;
  bool dryRun = false;
  TransitionsOutput output;
  ChemistryOptions chemistry;
  StructureOptions structure;  // the drug: each offset judged by its sites
  bool allShifted = false;     // keep the shifted products the structure finds implausible
};

/// `v` as the user's locale writes a number (at most 15 significant digits, no trailing zeros).
std::string shown(double v);

/// Adds the options of RunOptions to `cmd`.
void addRunOptions(CLI::App* cmd, RunOptions& o);

/// What the methods' files end with; the dialog adds it to the name.
inline constexpr std::string_view kMethodExtension = ".dam";

/// A name given with the extension means the name without it: "s.dam" is s.dam, not s.dam.dam.
std::string withoutMethodExtension(std::string name);

}  // namespace orvalis_mrm
