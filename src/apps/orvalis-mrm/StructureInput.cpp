#include "StructureInput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "apps/PrivateLibrary.h"
#include "apps/StandardStream.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/LocaleNumbers.h"
#include "structure/StructureModule.h"
#include "structure/TableRows.h"

namespace orvalis_mrm {

namespace {

// Set by the build: the module's file name, and its folder relative to the program's folder
// once installed and in the build folder.
constexpr const char* kModuleFile = ORV_STRUCTURE_MODULE_FILE;
constexpr const char* kInstalledModuleDir = ORV_INSTALLED_MODULE_DIR;
constexpr const char* kBuiltModuleDir = ORV_BUILT_MODULE_DIR;

// Installed beside the other private libraries, else in the build folder. Loaded once and kept:
// the rows and choosers it returns point into it.
template <class Function>
Function moduleEntry(const char* symbol) {
  return reinterpret_cast<Function>(apps::privateModuleEntry(
      kModuleFile, kInstalledModuleDir, kBuiltModuleDir, symbol,
      "reading a structure (--smiles, --molfile) needs the structure module"));
}

/// The name standard input goes by in messages about a molfile read from it.
constexpr const char* kStandardInputName = "standard input";

// A molfile piped in (--molfile -), at most as much as a file may hold.
std::string readStandardInput() {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw platform::fileError(errno, kStandardInputName);
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
    if (bytes.size() > platform::kDefaultReadLimit)
      throw platform::makeError(platform::Failure::PathFileAccess,
                                std::string(kStandardInputName) + " is larger than " +
                                    std::to_string(platform::kDefaultReadLimit / (1024 * 1024)) +
                                    " MB, the most it may hold");
  }
}

// RDKit reads nothing from an empty molfile and gives no reason: the file is named instead.
std::string readMolfile(const std::string& path) {
  const bool piped = apps::isStandardStream(path);
  // Standard input reads once: a run that reads the structure twice takes the same text again.
  static std::optional<std::string> pipedText;
  if (piped && !pipedText) pipedText = readStandardInput();
  std::string text = piped ? *pipedText : platform::readWholeFile(path);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    throw platform::Error(platform::number(platform::Failure::InvalidArgument),
                          "the molfile could not be read: " + (piped ? std::string(kStandardInputName) : path) +
                              (text.empty() ? " is empty" : " holds nothing but blanks"));
  // Nor does it say why from a text too short to hold the counts line, the fourth.
  const auto lines = std::count(text.begin(), text.end(), '\n') + (text.back() == '\n' ? 0 : 1);
  if (lines < 4)
    throw platform::Error(platform::number(platform::Failure::InvalidArgument),
                          "the molfile could not be read: " + (piped ? std::string(kStandardInputName) : path) +
                              " has " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
                              ", and a molfile has three header lines before its counts line");
  return text;
}

}  // namespace

void addStructureOptions(CLI::App* cmd, StructureOptions& options) {
  auto* smiles = cmd->add_option("--smiles", options.smiles, "the drug's structure as SMILES")->type_name("SMILES");
  auto* molfile =
      cmd->add_option("--molfile", options.molfile, "the drug's structure as a molfile (- reads standard input)")
          ->type_name("FILE");
  smiles->excludes(molfile);
}

std::vector<structure::Suggestion> suggestFor(const StructureOptions& options, structure::PhaseChoice phases) {
  const auto format = options.molfile ? structure::StructureFormat::MolBlock : structure::StructureFormat::Smiles;
  const std::string text = options.molfile ? readMolfile(*options.molfile) : options.smiles.value_or("");
  static const auto suggest = moduleEntry<structure::SuggestFunction>(structure::kSuggestSymbol);
  std::vector<structure::Suggestion> rows;
  suggest(format, text, phases, rows);
  return rows;
}

structure::ParentFormula parentFormulaFor(const StructureOptions& options) {
  const auto format = options.molfile ? structure::StructureFormat::MolBlock : structure::StructureFormat::Smiles;
  const std::string text = options.molfile ? readMolfile(*options.molfile) : options.smiles.value_or("");
  static const auto formulaOf = moduleEntry<structure::FormulaFunction>(structure::kFormulaSymbol);
  structure::ParentFormula formula;
  formulaOf(format, text, formula);
  return formula;
}

orvalis::OffsetJudge structureJudge(const StructureOptions& options, bool allShifted) {
  // The matcher points into the rows: both kept together, alive as long as the judge.
  struct Judged {
    std::vector<structure::Suggestion> rows;
    std::unique_ptr<structure::RowMatcher> matcher;
  };
  auto judged = std::make_shared<Judged>();
  judged->rows = suggestFor(options);
  judged->matcher = std::make_unique<structure::RowMatcher>(judged->rows);
  return [judged, allShifted](double, const std::string& count, const std::string& formula, const std::string&) {
    const auto times = static_cast<int>(std::lround(platform::leadingNumber(count)));
    const structure::RowMatch match = judged->matcher->Match(times, formula);
    if (!match.found) return orvalis::OffsetJudgement{true, "in the table; the structure offers no sites for its whole change"};
    if (!match.atCarboxylicAcid) return orvalis::OffsetJudgement{true, match.name};
    // The reason is written on each of the offset's transitions: it names the ones concerned.
    const std::string acid = "; conjugate at a carboxylic acid, so its common neutral loss (shifted product) transitions are ";
    if (allShifted) return orvalis::OffsetJudgement{true, match.name + acid + "kept (--all-shifted)"};
    return orvalis::OffsetJudgement{false, match.name + acid + "left out"};
  };
}

orvalis::ProductJudge productJudge(const StructureOptions& options, int32_t productCharge) {
  const auto format = options.molfile ? structure::StructureFormat::MolBlock : structure::StructureFormat::Smiles;
  const std::string text = options.molfile ? readMolfile(*options.molfile) : options.smiles.value_or("");
  static const auto products = moduleEntry<structure::ProductsFunction>(structure::kProductsSymbol);
  std::shared_ptr<structure::ProductIonChooser> chooser;
  {
    std::unique_ptr<structure::ProductIonChooser> made;
    products(format, text, productCharge, made);
    chooser = std::move(made);
  }
  return [chooser](double, const std::string& count, const std::string& formula, const std::string&, int32_t slot,
                   double fragment) {
    const auto times = static_cast<int>(std::lround(platform::leadingNumber(count)));
    structure::ProductChoice choice = chooser->Choose(times, formula, slot, fragment);
    return orvalis::ProductJudgement{choice.unchanged, choice.shifted, std::move(choice.reason),
                                     std::move(choice.unchangedImpossible), std::move(choice.shiftedImpossible)};
  };
}

}  // namespace orvalis_mrm
