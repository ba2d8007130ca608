#pragma once
// The transition list of a run with its provenance: which molecule each row measures, where the
// row came from and what the run knows about it. Every export format is written from this list.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generation/MethodPlan.h"
#include "generation/TransitionListBuilder.h"
#include "settings/MProcPrefs.h"

namespace orvalis {

/// The charge the exports give an ion whose charge the run does not know: the masses the user
/// types are those of singly charged ions.
inline constexpr int kAssumedCharge = 1;

/// Who a row's precursor is: the parent drug or one of its metabolites.
struct MoleculeIdentity {
  std::string name;            ///< "Drug", "Drug + oxidation", "Drug + 2 oxidation"
  std::string id;              ///< the name as an XML name, unique within the list ("Drug_oxidation")
  int32_t offsetIndex = -1;    ///< index into the offsets' rows; -1 for the parent
  std::string transformation;  ///< the transformation's name as its table gives it ("" for the parent)
  std::string count;           ///< its gain/loss count as written ("" for the parent)
  std::string transformationFormula;  ///< its formula as written ("" for the parent)
  double offset = 0;           ///< its mass offset (0 for the parent)

  bool isParent() const { return offsetIndex < 0; }
};

/// One transition (IDA: one inclusion entry) with what it stands for.
struct TransitionRow {
  std::string method;          ///< file name (without folder) of the method it goes into
  Transition transition;       ///< Q1, Q3, CE
  TransitionOrigin origin;     ///< parent or metabolite, and how
  MoleculeIdentity molecule;   ///< the precursor's molecule
  std::string id;              ///< the transition's id, unique within the list ("Drug_oxidation_F2_NL")
  std::string productName;     ///< "fragment 2", "fragment 2 + oxidation", "precursor", ...
  std::string note;            ///< what the run knows of the row, for people ("common fragment 2; ...")
  std::string reason;          ///< why a metabolite's row is there, from the drug's structure ("" without one)
  std::optional<std::string> formula;  ///< neutral formula of the precursor molecule, when known
  std::optional<std::string> adduct;   ///< the precursor's adduct ("[M+H]+"), when known
  std::optional<int> charge;           ///< the precursor's charge, when known
  std::optional<int> productCharge;    ///< the product's charge, when known

  int precursorCharge() const { return charge.value_or(kAssumedCharge); }
  int fragmentCharge() const { return productCharge.value_or(kAssumedCharge); }
};

/// The rows of one run, with what holds for all of them.
struct TransitionList {
  std::string name;            ///< the drug, named by the new method's name
  bool inclusionList = false;  ///< an IDA run: the rows are inclusion entries (only Q1 counts)
  std::optional<double> declusteringPotential;  ///< the starter's DP, when it has one
  std::vector<TransitionRow> rows;  ///< in the run's order
};

/// The list of a run's planned transitions, in methods as `plan` places them.
/// Names: the parent is the new method's name, a metabolite that name, " + ", the count when it
/// is not 1 (or -1) and the transformation's name; metabolites whose names would repeat get
/// their signed offset in brackets, so that each molecule keeps a name of its own.
TransitionList DescribeTransitions(const PlannedTransitions& planned, const MethodPlan& plan, const MProcPrefs& prefs,
                                   std::optional<double> declusteringPotential = std::nullopt);

/// What of a row ForEachTransition fills: everything, or all but the ids (the row's and its
/// molecule's) and the note (empty), which the TAB table does not show.
enum class RowParts { All, TableOnly };

/// The same rows one at a time, in the list's order, without holding them all: for a caller that
/// writes each row and forgets it. The row passed is valid only during the call.
void ForEachTransition(const PlannedTransitions& planned, const MethodPlan& plan, const MProcPrefs& prefs,
                       const std::function<void(const TransitionRow&)>& visit, RowParts parts = RowParts::All);

/// What a targeted tool measures: every row of an MRM run; for an IDA run one precursor row per
/// precursor (its inclusion-list mass as Q1 and Q3, no collision energy), in the run's order.
std::vector<TransitionRow> Targets(const TransitionList& list);

/// An IDA row as its precursor's target: its inclusion-list mass as Q1 and Q3, no collision
/// energy, the product its precursor.
TransitionRow PrecursorTarget(const TransitionRow& row);

/// The method files a run writes and how many transitions (IDA: entries) each gets.
std::vector<std::pair<std::string, int32_t>> PlannedMethods(const PlannedTransitions& planned, const MethodPlan& plan,
                                                             const MProcPrefs& prefs);

/// The id of a row's precursor (OpenMS's transition group, TraML's compound): the molecule's id,
/// with the adduct (or a charge other than the assumed one) when the row knows it, so that two
/// ions of one molecule stay two precursors.
std::string PrecursorId(const TransitionRow& row);

/// `text` as an XML name (letters, digits, '.', '-', '_'; others become '_'; a name never starts
/// with a digit, '.' or '-'), so that it can be an id in TraML as well as in the TSV formats. A
/// text with a character beyond printable ASCII gets its hash (eight hex digits) as well, since
/// such characters all become '_' and names that differ only in them would share an id.
std::string XmlName(const std::string& text);

/// A number as every export writes it: point decimal; a number within float noise (a millionth of
/// the last decimal's unit) of a decimal of at most six decimals as that decimal, any other in at
/// most 15 significant digits.
std::string ExportNumber(double value);
/// The most bytes ExportNumber's text takes (15 significant digits and an exponent need 22).
inline constexpr std::size_t kMaxExportNumber = 31;
/// The same, written at `out`, which has room for kMaxExportNumber bytes; returns the end of the text.
char* WriteExportNumber(char* out, double value);

/// The most bytes an int's text takes.
inline constexpr std::size_t kMaxExportInteger = 12;
/// A whole number as every export writes it (std::to_string's text), written at `out`, which has
/// room for kMaxExportInteger bytes; returns the end of the text.
char* WriteExportInteger(char* out, int value);

}  // namespace orvalis
