// orvalis-mrm transformations: the bio-transformation table without its window, through the
// editor's own handlers, saved as "&Save" saves it.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "OptionValues.h"
#include "StructureInput.h"
#include "WholeCount.h"
#include "apps/CheckedOutput.h"
#include "chemistry/Elements.h"
#include "chemistry/TransformationFormula.h"
#include "apps/StandardStream.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileLock.h"
#include "platform/Toolkit.h"
#include "transformations/TRansFrm.h"

namespace orvalis_mrm {
namespace {

using orvalis::Column;
using orvalis::col;

/// The editor's message boxes as lines on standard error; the last one of a handler that
/// stops the editor becomes the command's failure instead.
class MessageCollector : public platform::Toolkit {
 public:
  void showMessage(const std::string&, const std::string& text) override { pending.push_back(text); }
  void showPlainMessage(const std::string& text) override { pending.push_back(text); }
  std::string openFileDialog(const platform::FileDialogRequest&) override { return {}; }
  void processPendingMessages() override {}
  short keyState(int) override { return 0; }

  /// Prints what the handlers said; they went on regardless.
  void printPending() {
    for (const auto& text : pending) std::cerr << "orvalis-mrm: " << text << '\n';
    pending.clear();
  }
  /// The editor stopped: earlier messages are printed, the last one is the failure.
  [[noreturn]] void stop(int number, const std::string& fallback) {
    std::string last = pending.empty() ? fallback : pending.back();
    if (!pending.empty()) pending.pop_back();
    printPending();
    throw platform::Error(number, last);
  }
  std::vector<std::string> pending;
};

struct Options {
  std::string file;        // a transformations file in place of the base folder's
  std::string preset;      // phase1 | phase2
  std::string useTarget;   // ROW | all | none
  bool off = false;        // use ROW --off
  std::string count, formula, name;
  bool use = false;        // add --use
  StructureOptions structure;  // suggest: the drug
  bool phaseI = false, phaseII = false;  // suggest: neither given means both
};

/// Whether a command only reads the table or changes and saves it.
enum class Access { Read, Change };

/// A form loaded as the editor loads it, with the collector installed for its lifetime. A
/// command that changes the table holds the table's lock from before the load to after the
/// save, so that two commands at once never save over each other's rows.
class Session {
 public:
  Session(const Options& options, Access access) : m_collector(std::make_shared<MessageCollector>()) {
    m_old = platform::setToolkit(m_collector);
    try {
      const std::string path = options.file.empty() ? m_form.TableFilePath() : options.file;
      if (access == Access::Change) {
        m_lock = platform::FileLock::turnOnFolderOf(path);
        apps::outputOnlyReports() = true;  // what it prints only tells of the save
      }
      m_form.LoadFile(path);
      // A table that is there but could not be read is a failure, never an empty table.
      if (m_form.loadFailed()) m_collector->stop(1, "The transformation table could not be read.");
      m_collector->printPending();
      warnAboutCounts();
    } catch (...) {
      platform::setToolkit(std::move(m_old));
      throw;
    }
  }
  ~Session() { platform::setToolkit(std::move(m_old)); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  orvalis::TRansFrm& form() { return m_form; }

  /// A row of the file whose count is no whole number has a mass offset of another count (the
  /// editor rounds it): said for every command that loads the table.
  void warnAboutCounts() const {
    const auto& grid = m_form.grid();
    for (int r = 1; r < grid.rows(); ++r) {
      const std::string& count = grid.text(r, col(Column::GainLoss));
      if (count.empty() || wholeCount(count)) continue;
      std::cerr << "orvalis-mrm: row " << r << " (" << grid.text(r, col(Column::Name)) << "): the count \"" << count
                << "\" is not " << kWholeCountRule << "; its mass offset " << grid.text(r, col(Column::MassOffset))
                << " may be that of another count\n";
    }
  }
  MessageCollector& messages() { return *m_collector; }

  /// "&Save", closing the session's form; a failure stops the command.
  void save() {
    if (!m_form.SaveBtn_Click()) m_collector->stop(1, "The table could not be saved.");
    m_collector->printPending();
    std::cout << "saved " << m_form.filePath() << '\n';
  }

 private:
  std::shared_ptr<MessageCollector> m_collector;
  std::shared_ptr<platform::Toolkit> m_old;
  orvalis::TRansFrm m_form;
  std::unique_ptr<platform::FileLock> m_lock;
};

std::size_t displayWidth(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

/// The "Use ?" cell as it looks: its picture, or its text where that is not drawn in white.
std::string useDisplay(const orvalis::Cell& cell) {
  switch (cell.picture) {
    case orvalis::Picture::Check: return "[x]";
    case orvalis::Picture::Cleared: return "[ ]";
    case orvalis::Picture::None: break;
  }
  return cell.textColour == orvalis::kWhite ? std::string() : cell.text;
}

void printTable(const orvalis::Grid& grid) {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> header{"#", "Use ?", "Gain/Loss", "Formula", "Mass Offset", "Name"};
  lines.push_back(header);
  for (int r = 1; r < grid.rows(); ++r) {
    std::vector<std::string> line;
    for (int c = 0; c < orvalis::kColumnCount; ++c) {
      line.push_back(c == col(Column::Use) ? useDisplay(grid.cell(r, c)) : grid.text(r, c));
    }
    lines.push_back(std::move(line));
  }
  std::vector<std::size_t> widths(orvalis::kColumnCount, 0);
  for (const auto& line : lines)
    for (std::size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], displayWidth(line[c]));
  for (const auto& line : lines) {
    std::string out;
    for (std::size_t c = 0; c < line.size(); ++c) {
      out += line[c];
      if (c + 1 < line.size()) out += std::string(widths[c] - displayWidth(line[c]) + 2, ' ');
    }
    out.erase(out.find_last_not_of(' ') + 1);
    std::cout << out << '\n';
  }
}

/// Whether the form holds the one empty row of a table that is missing or has no rows.
bool noRows(const orvalis::Grid& grid) {
  bool empty = grid.dataRows() == 1;
  for (int c = col(Column::Use); empty && c < orvalis::kColumnCount; ++c) empty = grid.text(1, c).empty();
  return empty;
}

int parseRow(const std::string& text, const orvalis::Grid& grid) {
  int row = 0;
  std::size_t used = 0;
  try {
    row = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || row < 1 || row >= grid.rows()) {
    throw platform::makeError(platform::Failure::OutOfRange, "there is no row " + text + " in the table");
  }
  return row;
}

void runList(const Options& options) {
  Session session(options, Access::Read);
  printTable(session.form().grid());
}

void runAddPreset(const Options& options) {
  Session session(options, Access::Change);
  auto& form = session.form();
  if (options.preset == "phase1") {
    if (!form.mnuPhaseOne_Click()) session.messages().stop(10, "Phase I could not be added.");
  } else {
    // The window stops "Phase II" without a word; here the failure is named.
    std::size_t entry = 0;
    try {
      form.AddPresets(orvalis::PhaseTwoPresets(), &entry);
    } catch (const platform::Error& e) {
      throw platform::Error(e.number(), "Phase II stopped at " + std::string(orvalis::PhaseTwoPresets()[entry].name) + ": " + e.description());
    }
  }
  session.save();
}

void runUse(const Options& options) {
  // "Stop using none" would mean using every row: too easily typed for the opposite.
  if (options.useTarget == "none" && options.off)
    throw CLI::ValidationError("--off", "none --off is not taken: use none (or all --off) stops using every row, use "
                                        "all uses every row");
  Session session(options, Access::Change);
  auto& form = session.form();
  // The editor would refuse to save its empty row as a table with "information" missing.
  if (noRows(form.grid())) {
    const std::string& path = form.filePath();
    throw platform::Error(platform::number(platform::Failure::OutOfRange),
                          std::filesystem::exists(path) ? "the table " + path + " has no rows to use"
                                                        : "there is no table " + path + ": no rows to use");
  }
  if (options.useTarget == "all" && !options.off) {
    form.mnuUseAll_Click();
  } else if (options.useTarget == "all" || options.useTarget == "none") {
    form.mnuNone_Click();
  } else {
    const int row = parseRow(options.useTarget, form.grid());
    const bool checked = form.grid().cell(row, col(Column::Use)).picture == orvalis::Picture::Check;
    // A press on the "Use ?" cell switches the flag.
    if (checked == options.off) form.MouseDown(orvalis::kLeftButton, row, col(Column::Use));
  }
  session.save();
}

/// Types `text` into the cell as the user would: a press opens the editor, a click into it commits.
void typeInto(Session& session, int row, Column column, const std::string& text) {
  auto& form = session.form();
  form.MouseDown(orvalis::kLeftButton, row, col(column));
  form.editor().text = text;
  form.textEdTxt_Click();
  if (form.editor().visible) session.messages().stop(1, "The entry was not accepted.");
}

void runAdd(const Options& options) {
  // The editor's message for an empty field names none of them, and it takes a name of blanks
  // as a name; nothing is loaded or saved.
  if (onlyBlanks(options.formula)) throw CLI::ValidationError("FORMULA", "a row needs its formula, not " + shownValue(options.formula));
  if (onlyBlanks(options.name)) throw CLI::ValidationError("NAME", "a row needs its name, not " + shownValue(options.name));
  // A TAB or line end would split the table's row; any control character breaks the exports.
  if (holdsControlCharacter(options.name))
    throw CLI::ValidationError("NAME", "a row's name holds no control character (TAB, line feed, ...), not " +
                                           shownValue(options.name));
  // A multiplier the editor would round ("1.5*O") saves the mass offset of another formula.
  if (const std::string problem = chemistry::transformationFormulaProblem(options.formula); !problem.empty())
    throw CLI::ValidationError("FORMULA", problem);
  // The editor would say only that the formula is not valid.
  if (const auto symbol = chemistry::unknownElementSymbol(options.formula); !symbol.empty())
    throw CLI::ValidationError("FORMULA", "\"" + std::string(symbol) + "\" in " + options.formula + " names no element");
  Session session(options, Access::Change);
  auto& form = session.form();
  auto& grid = form.grid();
  const bool newTable = noRows(grid);
  int row = 1;
  if (!newTable) {
    // A new last row, as "&Insert Row" fills one.
    grid.addRow("\t0\t1\tO");
    row = grid.rows() - 1;
    grid.cell(row, col(Column::Use)).textColour = orvalis::kWhite;
  }
  form.RenumberRows();
  // Typed as the number it is ("+2" as "2"); the option's check refused anything else.
  typeInto(session, row, Column::GainLoss, std::to_string(*wholeCount(options.count)));
  typeInto(session, row, Column::Formula, options.formula);
  typeInto(session, row, Column::Name, options.name);
  if (grid.text(row, col(Column::Use)).empty()) grid.setText(row, col(Column::Use), "0");
  if (options.use) form.MouseDown(orvalis::kLeftButton, row, col(Column::Use));
  session.save();
}

/// `text` as one word of a shell command line: quoted unless it is plain.
std::string shellWord(const std::string& text) {
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || std::string_view("/._-+,:=@%").find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (plain) return text;
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

/// The rows the drug's structure allows, added in use; rows already there stay as they are.
void runSuggest(const Options& options) {
  // The structure first: an unreadable one leaves the table untouched.
  const bool both = options.phaseI == options.phaseII;
  const auto suggestions = suggestFor(options.structure, {both || options.phaseI, both || options.phaseII});
  if (suggestions.empty()) {
    std::cout << "the structure offers no site for any transformation; the table is unchanged\n";
    return;
  }
  Session session(options, Access::Change);
  std::vector<orvalis::TableEntry> entries;
  entries.reserve(suggestions.size());
  for (const auto& s : suggestions) entries.push_back({s.formula, s.count, s.name});
  const auto places = session.form().AddEntries(entries, true);
  const auto& grid = session.form().grid();
  for (std::size_t i = 0; i < places.size(); ++i) {
    const auto& place = places[i];
    const std::string& held = grid.text(place.row, col(Column::Name));
    if (place.added) {
      std::cout << "added row " << place.row << ": " << entries[i].name << " (" << place.offset << ")\n";
      continue;
    }
    if (held == entries[i].name)
      std::cout << "kept row " << place.row << ": " << held << " (" << place.offset << ")";
    else
      std::cout << "kept row " << place.row << " (" << held << ", " << place.offset << "): " << entries[i].name;
    // A kept row stays as it was: one out of use leaves its metabolites out of the run.
    if (grid.cell(place.row, col(Column::Use)).picture != orvalis::Picture::Check)
      std::cout << ", not in use: `orvalis-mrm transformations" << (options.file.empty() ? "" : " --file " + shellWord(options.file))
                << " use " << place.row << "` puts it in use";
    std::cout << '\n';
  }
  // Every row there already: the file stays as it is, its time included.
  if (std::none_of(places.begin(), places.end(), [](const orvalis::EntryPlace& p) { return p.added; })) {
    std::cout << "nothing changed: the table holds every suggested row; not saved\n";
    return;
  }
  session.save();
}

}  // namespace

void addTransformationsCommands(CLI::App& app) {
  auto options = std::make_shared<Options>();
  CLI::App* tr = app.add_subcommand("transformations", "Show and change the bio-transformation table");
  tr->require_subcommand(0, 1);  // as the program's own: a mistyped command is named
  tr->callback([tr] {
    if (tr->get_subcommands().empty()) throw CLI::RequiredError("A subcommand");
  });
  // The table is read and saved in place, under a lock of its folder: never a stream.
  const auto tableFile = apps::notStandardStream("standard input or output", "the transformation table");
  tr->add_option("--file", options->file, "A transformations file in place of the one in the base folder")
      ->check(tableFile)
      ->check(apps::notEmptyName("a transformation table file"));

  tr->add_subcommand("list", "Show the table as the editor shows it")->callback([options] { runList(*options); });

  CLI::App* preset = tr->add_subcommand("add-preset", "Add the Phase I or Phase II transformations and save");
  preset->add_option("LIST", options->preset, "phase1 or phase2")->required()->check(CLI::IsMember({"phase1", "phase2"}));
  preset->callback([options] { runAddPreset(*options); });

  CLI::App* use = tr->add_subcommand("use", "Use one row (a press on its \"Use ?\" cell), all rows or none, and save");
  // Anything else is a typing mistake, not a row that is missing from the table.
  use->add_option("ROW", options->useTarget, "a row number, all or none")
      ->required()
      ->check(CLI::Validator(
          [](std::string& value) {
            const bool number = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
              return std::isdigit(c) != 0;
            });
            return number || value == "all" || value == "none" ? std::string()
                                                               : "a row number, all or none, not " + value;
          },
          ""));
  use->add_flag("--off", options->off, "stop using the row (all: every row) instead");
  use->callback([options] { runUse(*options); });

  CLI::App* add = tr->add_subcommand("add", "Add a transformation, its mass offset computed from the formula, and save");
  add->add_option("COUNT", options->count, "times gained (or lost, negative): " + kWholeCountRule)
      ->required()
      ->check(CLI::Validator(
          [](std::string& value) {
            if (wholeCount(value)) return std::string();
            // The rule's own "not 0" names a 0 already.
            const std::string rule = "a count is " + kWholeCountRule;
            return value == "0" ? rule : rule + ": " + shownValue(value);
          },
          ""));
  add->add_option("FORMULA", options->formula, "formula: parts joined by + or - (O2-H2), each optionally n*formula")->required();
  add->add_option("NAME", options->name, "name of the transformation")->required();
  add->add_flag("--use", options->use, "mark the new row as used");
  add->callback([options] { runAdd(*options); });

  CLI::App* suggest = tr->add_subcommand(
      "suggest", "Add, in use, the transformations the drug's structure allows (sites found by RDKit), and save");
  addStructureOptions(suggest, options->structure);
  suggest->add_flag("--phase1", options->phaseI, "phase I transformations (without --phase2: only these)");
  suggest->add_flag("--phase2", options->phaseII, "phase II conjugations, two-step rows included (without --phase1: only these)");
  suggest->add_option("--file", options->file, "A transformations file in place of the one in the base folder")
      ->check(tableFile)
      ->check(apps::notEmptyName("a transformation table file"));
  suggest->callback([options] {
    if (!options->structure.given()) throw CLI::RequiredError("--smiles or --molfile");
    runSuggest(*options);
  });
}

}  // namespace orvalis_mrm
