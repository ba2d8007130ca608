#pragma once
// The transition list as Skyline's small-molecule transition list (CSV, read by its header
// names): the drug is the molecule list, each molecule a precursor name of its own.

#include <iosfwd>
#include <string>
#include <string_view>

#include "export/ExportText.h"
#include "export/TransitionList.h"
#include "export/TransitionRows.h"

namespace orvalis {

/// The CSV written to `out` row by row; lines end with "\n", numbers with a point whatever the user's locale. Precursor
/// formula and adduct, and the declustering potential, appear when the list knows them (a DP of
/// 0 is none). Collision energies and the DP are written as magnitudes, a CE of 0 as no value:
/// Skyline takes them only above 0.
void WriteTransitionsSkyline(const TransitionRows& rows, std::ostream& out);

/// The CSV of a list held whole.
std::string TransitionsAsSkyline(const TransitionList& list);

/// A CSV field as export text (ExportText), quoted when it holds a comma or a quote (quotes doubled).
std::string CsvField(const std::string& text);
/// The same, appended to `out`.
void AppendCsvField(std::string& out, std::string_view text);
/// The most bytes a CSV field takes: per byte of its text, and for its quotes.
inline constexpr std::size_t kCsvFieldGrowth = kExportTextGrowth;
inline constexpr std::size_t kCsvFieldExtra = 2;
/// The same, written at `out`, which has room for kCsvFieldGrowth * text.size() + kCsvFieldExtra
/// bytes; returns the end of what it wrote.
char* WriteCsvField(char* out, std::string_view text);

}  // namespace orvalis
