// The suggest part: does the table that `transformations suggest` makes from the parent's
// structure hold the pair's change? A row holds it when its whole change (count times formula)
// is the pair's change, element by element.

#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "evaluate/EvaluationPart.h"
#include "platform/Error.h"
#include "structure/TransformationSuggester.h"

namespace evaluate {
namespace {

std::optional<chemistry::MoleculeFormula> rowChange(int count, std::string_view formula) {
  const auto parsed = chemistry::MoleculeFormula::parseTransformation(formula);
  if (!parsed) return std::nullopt;
  return chemistry::MoleculeFormula().plus(*parsed, count);
}

// Whether the table's formula grammar can write the change as one row: a loss as its atoms with
// count -1, anything else as its text without the leading sign with count 1 ("O-H2").
bool tableTakes(const std::string& change, const chemistry::MoleculeFormula& atoms) {
  const bool allLost = change.find('+') == std::string::npos;
  std::string formula;
  for (char c : change.substr(1)) formula += allLost && c == '-' ? '+' : c;
  const auto row = rowChange(allLost ? -1 : 1, formula);
  return row && *row == atoms;
}

std::string percent(int part, int whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", whole > 0 ? 100.0 * part / whole : 0.0);
  return text;
}

std::string oneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

struct DrugRows {
  int drug = 0;  // 1 for the first parent structure met
  std::vector<structure::Suggestion> rows;
  std::vector<std::optional<chemistry::MoleculeFormula>> changes;  // per row; none when it does not read
  std::string failure;                                             // the structure did not read
};

void run(const PartContext& context) {
  const structure::TransformationSuggester suggester;
  std::map<std::string, DrugRows> drugs;  // by the parent's SMILES
  int suggested = 0, refused = 0, unreadable = 0;
  std::size_t pairRows = 0;  // the rows of each pair's parent, summed over the pairs
  context.out << "# suggest\tpair\tlab\tparent\tmetabolite\tchange\ttable takes it\tsuggested\tdrug\trows"
                 "\tthe row\tevery row's change\n";
  for (const MeasuredPair& pair : context.pairs) {
    auto [at, isNew] = drugs.try_emplace(pair.parentSmiles);
    DrugRows& drug = at->second;
    if (isNew) {
      drug.drug = static_cast<int>(drugs.size());
      try {
        drug.rows = suggester.Suggest(structure::Molecule::FromSmiles(pair.parentSmiles));
        for (const auto& row : drug.rows) drug.changes.push_back(rowChange(row.count, row.formula));
      } catch (const platform::Error& e) {
        drug.failure = e.description();
      }
    }
    const auto change = parseChange(pair.change);
    if (!change) ++unreadable;
    const bool takes = change && tableTakes(pair.change, *change);
    if (!takes) ++refused;
    const structure::Suggestion* match = nullptr;
    std::string changes;
    for (std::size_t i = 0; i < drug.rows.size(); ++i) {
      if (!changes.empty()) changes += ' ';
      // A row whose formula does not read is shown as the table holds it.
      changes += drug.changes[i] ? changeText(*drug.changes[i])
                                 : std::to_string(drug.rows[i].count) + "*(" + drug.rows[i].formula + ")?";
      if (!match && change && drug.changes[i] && *drug.changes[i] == *change) match = &drug.rows[i];
    }
    if (match) ++suggested;
    pairRows += drug.rows.size();
    context.out << "suggest\t" << pair.number << '\t' << pair.lab << '\t' << pair.parent << '\t' << pair.metabolite
                << '\t' << pair.change << '\t' << (takes ? "yes" : "no") << '\t' << (match ? "yes" : "no") << '\t'
                << drug.drug << '\t' << drug.rows.size() << '\t'
                << (match ? match->name : drug.failure.empty() ? "-" : "structure not read: " + drug.failure) << '\t'
                << changes << '\n';
  }
  const int pairs = static_cast<int>(context.pairs.size());
  std::size_t structureRows = 0;
  for (const auto& [smiles, drug] : drugs) structureRows += drug.rows.size();
  context.totals.push_back({"suggest recall", std::to_string(suggested) + " of " + std::to_string(pairs) +
                                                  " pairs (" + percent(suggested, pairs) + ")"});
  // Over the pairs, as a user who suggests the table for each pair's parent counts; over the
  // distinct structures beside it (a drug measured by several labs is written several ways).
  context.totals.push_back(
      {"mean rows a drug", oneDecimal(pairs > 0 ? double(pairRows) / pairs : 0.0) + " over the pairs (" +
                               oneDecimal(drugs.empty() ? 0.0 : double(structureRows) / double(drugs.size())) +
                               " over the " + std::to_string(drugs.size()) + " parent structures)"});
  context.totals.push_back({"pairs whose change the table cannot take",
                            std::to_string(refused) + " of " + std::to_string(pairs)});
  if (unreadable > 0)
    context.totals.push_back({"pairs whose change does not read", std::to_string(unreadable)});
}

const RegisterPart kSuggest({"suggest",
                             "whether the table suggested from the parent's structure holds the pair's change",
                             run});

}  // namespace
}  // namespace evaluate
