#pragma once
// The measured parent -> metabolite pairs of a MassBank folder (pairs.tsv) and the records they
// name (records/ACCESSION.txt), read once for every part of the evaluation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/MoleculeFormula.h"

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

/// One peak of a record's spectrum.
struct Peak {
  double mz = 0;         ///< m/z
  double intensity = 0;  ///< as measured
  int relative = 0;      ///< relative intensity, 0-999
};

/// The fields of a MassBank record that the evaluation reads.
struct MassBankRecord {
  std::string accession;                ///< ACCESSION
  std::string formula;                  ///< CH$FORMULA
  std::string smiles;                   ///< CH$SMILES
  std::string ionMode;                  ///< AC$MASS_SPECTROMETRY: ION_MODE (POSITIVE, NEGATIVE)
  std::string collisionEnergy;          ///< AC$MASS_SPECTROMETRY: COLLISION_ENERGY, as written
  std::string precursorType;            ///< MS$FOCUSED_ION: PRECURSOR_TYPE ("[M+H]+")
  std::optional<double> precursorMz;    ///< MS$FOCUSED_ION: PRECURSOR_M/Z
  std::optional<double> retentionTime;  ///< AC$CHROMATOGRAPHY: RETENTION_TIME, its leading number
  std::vector<Peak> peaks;              ///< PK$PEAK, in the record's order
};

/// `folder`/records/`accession`.txt. @throw platform::Error when it cannot be read, or naming
/// the peak line that does not read.
MassBankRecord readRecord(const std::string& folder, const std::string& accession);

}  // namespace evaluate
