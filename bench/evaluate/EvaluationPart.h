#pragma once
// One part of the evaluation over the measured pairs: a function in a source file of its own that
// registers itself by name, so that a new part joins without a change to the program's main.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "evaluate/MassBankSet.h"

namespace evaluate {

/// A figure of the totals, by its label ("suggest recall"), with its text ("126 of 164 pairs (76.8 %)").
struct Total {
  std::string label;  ///< what is counted
  std::string value;  ///< the figure as printed
};

/// What a part reads and where it writes.
struct PartContext {
  const std::string& folder;               ///< the MassBank folder (pairs.tsv, records/)
  const std::vector<MeasuredPair>& pairs;  ///< the pairs to evaluate
  std::ostream& out;                       ///< one line per pair, tab-separated, the part's name first
  std::vector<Total>& totals;              ///< the part's figures, printed after every part's lines
};

/// One part: its name on the command line, a line of help, and the function that runs it.
struct EvaluationPart {
  std::string name;                               ///< e.g. "suggest"
  std::string summary;                            ///< one line for --help
  std::function<void(const PartContext&)> run;    ///< @throw platform::Error on a failure of the part
};

/// Every part registered, in the order of their names.
const std::vector<EvaluationPart>& registeredParts();

/// A part registers itself with a variable of this type at namespace scope in its source file.
struct RegisterPart {
  explicit RegisterPart(EvaluationPart part);
};

/// Totals a later part fills: printed as "not measured" until one does, never as a figure.
inline const std::vector<std::string> kExpectedTotals = {"impossible transitions"};

}  // namespace evaluate
