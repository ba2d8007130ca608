// The evaluation of the chemistry's predictions against measured spectra: the parent ->
// metabolite pairs of a MassBank folder, judged by each part named on the command line (every
// part when none is), one tab-separated line per pair and part, then the totals.
//
//   evaluate_massbank [--folder DIR] [--first N] [PART...]

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "evaluate/EvaluationPart.h"
#include "platform/Error.h"

int main(int argc, char** argv) {
  std::string folder = ORV_MASSBANK_FOLDER;
  std::size_t first = 0;
  std::vector<std::string> names;
  CLI::App app("Judges the predictions against the measured parent -> metabolite pairs of a MassBank folder");
  app.add_option("--folder", folder, "The folder with pairs.tsv and records/")->capture_default_str();
  app.add_option("--first", first, "Only the first N pairs (0: every pair)");
  std::string help = "Parts to run (default: every part):";
  for (const auto& part : evaluate::registeredParts()) help += "\n  " + part.name + ": " + part.summary;
  app.add_option("parts", names, help);
  CLI11_PARSE(app, argc, argv);

  std::vector<const evaluate::EvaluationPart*> chosen;
  for (const auto& part : evaluate::registeredParts())
    if (names.empty()) chosen.push_back(&part);
  for (const auto& name : names) {
    const auto& all = evaluate::registeredParts();
    const auto at = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.name == name; });
    if (at == all.end()) {
      std::cerr << "evaluate_massbank: no part named " << name << "; see --help\n";
      return 2;
    }
    chosen.push_back(&*at);
  }
  try {
    auto pairs = evaluate::readPairs(folder);
    if (first > 0 && pairs.size() > first) pairs.resize(first);
    std::vector<evaluate::Total> totals;
    for (const auto* part : chosen) part->run({folder, pairs, std::cout, totals});
    std::cout << "# totals over " << pairs.size() << " pairs of " << folder << '\n';
    for (const auto& total : totals) std::cout << total.label << ": " << total.value << '\n';
    for (const auto& expected : evaluate::kExpectedTotals)
      if (std::none_of(totals.begin(), totals.end(), [&](const auto& t) { return t.label == expected; }))
        std::cout << expected << ": not measured\n";
  } catch (const platform::Error& e) {
    std::cerr << "evaluate_massbank: " << e.description() << '\n';
    return 1;
  }
  return 0;
}
