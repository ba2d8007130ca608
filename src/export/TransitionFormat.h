#pragma once
// The export formats by name and by file extension, and the one call that writes any of them.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "export/TransitionList.h"
#include "export/TransitionRows.h"

namespace orvalis {

enum class TransitionFormat {
  Tsv,      ///< the system's own TAB table
  Skyline,  ///< Skyline's small-molecule transition list (CSV)
  OpenMs,   ///< OpenMS's transition TSV
  TraML,    ///< HUPO PSI TraML 1.0.0
  Svg,      ///< a picture: the Q1/Q3 map of the list
};

/// The names a user gives ("tsv", "skyline", "openms", "traml", "svg"), in that order.
std::vector<std::string> TransitionFormatNames();

/// The format of that name, if any.
std::optional<TransitionFormat> TransitionFormatNamed(const std::string& name);

/// The format a file name's extension stands for (".tsv", ".csv", ".TraML", ".svg", in any letter
/// case), if any. ".tsv" is the system's own table, as without a file.
std::optional<TransitionFormat> TransitionFormatOfFile(const std::string& path);

/// The list in that format, written to `out` row by row, never held whole (but for the picture,
/// which is laid out over the whole list). @throw Error as the format's writer does.
void WriteTransitions(const TransitionRows& rows, TransitionFormat format, std::ostream& out);

/// The list held whole in that format. @throw Error as the format's writer does.
std::string WriteTransitions(const TransitionList& list, TransitionFormat format);

}  // namespace orvalis
