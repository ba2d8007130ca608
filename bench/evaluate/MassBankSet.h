#pragma once
// The measured parent -> metabolite pairs of a MassBank folder (pairs.tsv) and the spectra of the
// records they name (records/ACCESSION.txt), for every part of the evaluation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/MoleculeFormula.h"
#include "spectra/Spectrum.h"

namespace evaluate {

/// One line of pairs.tsv: a parent and one of its metabolites, measured by one laboratory.
struct MeasuredPair {
  int number = 0;                              ///< 1 for the first pair after the title line
  std::string lab;                             ///< the laboratory that measured both
  std::string parent;                          ///< the parent's name
  std::string metabolite;                      ///< the metabolite's name
  std::string change;                          ///< parent -> metabolite as written: "-CH2", "+O-H2"
  std::string parentSmiles;                    ///< the parent's structure
  std::string metaboliteSmiles;                ///< the metabolite's structure
  std::vector<std::string> parentRecords;      ///< accessions of the parent's spectra
  std::vector<std::string> metaboliteRecords;  ///< accessions of the metabolite's spectra
};

/// The pairs of `folder`/pairs.tsv in file order (its title line left out; blank lines too).
/// @throw platform::Error when the file cannot be read, or naming the line that lacks a column.
std::vector<MeasuredPair> readPairs(const std::string& folder);

/// A change as pairs.tsv writes it, signed formulas one after another ("+O-H2", "-C2H4",
/// "+C6H8O6"). nullopt when the text does not start with a sign or a part is no formula.
std::optional<chemistry::MoleculeFormula> parseChange(std::string_view text);

/// A change written as pairs.tsv writes it: the atoms gained, then the atoms lost, each in Hill
/// order ("+O-H2", "-C2H4", "+O2"); the empty change as "0".
std::string changeText(const chemistry::MoleculeFormula& change);

/// The spectra of the records `accessions` names (`folder`/records/ACCESSION.txt), in that
/// order, read by the spectra library as any MassBank file is.
/// @throw platform::Error naming the file that cannot be read, or its line that does not read.
std::vector<spectra::Spectrum> readRecords(const std::string& folder, const std::vector<std::string>& accessions);

}  // namespace evaluate
