#pragma once
// The used rows of a run's transformation table, one record a row, as the generation reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generation/GenerationOptions.h"
#include "settings/MProcPrefs.h"

namespace orvalis {

/// One used row of the table whose offset no earlier used row has at one decimal.
struct OffsetRow {
  double offset = 0;       ///< its mass offset (field 5)
  int32_t row = 0;         ///< its line in the file, 1 for the first after the title line
  std::string count;       ///< its gain/loss count (field 3), as written
  std::string formula;     ///< its formula (field 4), as written
  std::string name;        ///< its name (field 6)
  std::optional<OffsetJudgement> judgement;  ///< what the drug's structure says of it; none without a judge
};

/// A used line of the transformations file left out of the offsets: an earlier used line has
/// the same offset at one decimal, and the run keeps the first.
struct CoincidentRow {
  int32_t row = 0;     ///< its line in the file, 1 for the first after the title line
  std::string name;    ///< its name (field 6)
  double offset = 0;   ///< its mass offset
};

/// The offsets of a run: the used rows in file order, and those left out as coincident.
struct TransformationOffsets {
  std::vector<OffsetRow> rows;               ///< one a distinct offset, in file order
  std::vector<CoincidentRow> coincident;     ///< used rows left out, in file order

  /// The table the preferences name (the plug-in's own, or the one the registry names for Orvalis);
  /// no rows when that file does not exist. Each row kept is judged by `judge` when one is given.
  /// @throw Error when the file cannot be opened or read.
  static TransformationOffsets read(const MProcPrefs& prefs, const OffsetJudge& judge = {});

  std::size_t size() const noexcept { return rows.size(); }
  /// The offsets alone, same index as rows.
  std::vector<double> values() const;
  /// "The parent", or "Metabolite " and the row's name (or its offset) in quotes.
  std::string moleculeName(int32_t offsetIndex) const;
};

}  // namespace orvalis
