#pragma once
// The transition list of a run as text for people and for other tools: our own TAB table, a
// small-molecule transition list for Skyline, and OpenMS's transition TSV.

#include <array>
#include <string>
#include <vector>

#include "generation/MVelmoraProcessing.h"
#include "settings/MProcPrefs.h"

namespace orvalis {

/// Column headers of the three formats (the exact names the other tools expect).
namespace columns {
inline constexpr std::array<const char*, 7> kTsv = {"Method", "Q1", "Q3", "CE", "Source", "Transformation", "Product"};
inline constexpr std::array<const char*, 9> kSkyline = {
    "Molecule List Name", "Precursor Name", "Precursor m/z", "Precursor Charge", "Product Name",
    "Product m/z",        "Product Charge", "Explicit Collision Energy", "Note"};
inline constexpr std::array<const char*, 11> kOpenMs = {
    "PrecursorMz",     "ProductMz",         "PrecursorCharge", "ProductCharge", "LibraryIntensity", "CompoundName",
    "CollisionEnergy", "TransitionGroupId", "TransitionId",    "Decoy",         "Annotation"};
}  // namespace columns

/// One transition with what it stands for.
struct TransitionRow {
  std::string method;          ///< file name (without folder) of the method it goes into
  Transition transition;       ///< Q1, Q3, CE
  TransitionOrigin origin;     ///< parent or metabolite, and how
  std::string precursorName;   ///< "parent" or the transformation's name
  std::string productName;     ///< "fragment 2", "fragment 2 + Oxidation", "parent", ...
  std::string note;            ///< "parent", "Oxidation: common fragment", ...
};

/// The rows of a built transition list (BuildTransitionList or GetAndProcess done), in order.
std::vector<TransitionRow> DescribeTransitions(const MVelmoraProcessing& run, const MProcPrefs& prefs);

/// The method files a run writes and how many transitions (IDA: entries) each gets.
std::vector<std::pair<std::string, int32_t>> PlannedMethods(const MVelmoraProcessing& run, const MProcPrefs& prefs);

/// The formats; lines end with "\n", numbers with a point and up to 15 significant digits.
std::string TransitionsAsTsv(const std::vector<TransitionRow>& rows);
std::string TransitionsAsSkyline(const std::vector<TransitionRow>& rows, const std::string& listName);
std::string TransitionsAsOpenMs(const std::vector<TransitionRow>& rows);

/// A CSV field, quoted when it holds a comma, a quote or a line end (quotes doubled).
std::string CsvField(const std::string& text);

}  // namespace orvalis
