// orvalis-mrm transformations: the editor's rules from the command line.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <iostream>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>

#include "EditorFixture.h"
#include "support/SpecialFiles.h"
#include "support/TransformationFormulaCases.h"

namespace test {
namespace {

struct CliRun {
  int status = -1;
  std::string out;  ///< standard output and standard error together
};

class TransformationsCli : public EditorTest {
 protected:
  /// Runs the command; as the user "nobody" when asked and running as root (root could write
  /// into a read-only folder).
  CliRun cli(const std::string& args, bool unprivileged = false) const {
    // Bounded: a command that waits on a FIFO fails here instead of hanging the suite.
    std::string command = "VELMORA_HOME='" + home.path() + "' timeout 30 " + (unprivileged ? asNobody() : "") + "'" +
                          binaryDir() + "/bin/orvalis-mrm' transformations " + args + " 2>&1";
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  static std::string asNobody() { return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : ""; }
};

/// The hidden names in `folder`: what a command left beside the user's files.
std::vector<std::string> hiddenNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().front() == '.') names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(TransformationsCli, AddUseAndListThroughTheEditorsRules) {
  CliRun r = cli("add 1 O oxidation");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(fileBytes(), crlf({titleLine(), "1\t0\t1\tO\t" + offset(kO) + "\toxidation"}));

  ASSERT_EQ(cli("add -- -1 CH2 demethylation").status, 0);
  ASSERT_EQ(cli("use 2").status, 0);
  r = cli("list");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "#  Use ?  Gain/Loss  Formula  Mass Offset  Name\n"
            "1         1          O        15.995       oxidation\n"
            "2  [x]    -1         CH2      -14.016      demethylation\n");

  // Phase I leaves out the two rows it already finds.
  ASSERT_EQ(cli("add-preset phase1").status, 0);
  EXPECT_NE(cli("list").out.find("\n7         -1         H2       -2.016       dehydrogenation\n"), std::string::npos);
}

TEST_F(TransformationsCli, EditorStopsGiveStatusOneAndLeaveTheFile) {
  ASSERT_EQ(cli("add 1 O oxidation").status, 0);
  const std::string before = fileBytes();
  struct Case {
    const char* args;
    int status;
    const char* message;
  };
  // A count that is no whole number is refused before the editor sees it: a usage error.
  for (const Case& c : std::vector<Case>{{"add 1 Xx unknown", 2, "FORMULA: \"Xx\" in Xx names no element\n"},
                                         {"add 1 CH2+D2O heavy", 2, "FORMULA: \"D\" in CH2+D2O names no element\n"},
                                         {"add 1 h2o lower", 1, "The formula h2o is not a valid formula."},
                                         {"add abc O letters", 2, "COUNT: a count is a whole number"},
                                         {"add 0 O zero", 2, "COUNT: a count is a whole number from -32768 to 32767, not 0\n"},
                                         {"add --use 1 '' x", 2, "FORMULA: a row needs its formula, not \"\""},
                                         {"add --use 1 O ''", 2, "NAME: a row needs its name, not \"\""},
                                         {"add 1 O ' '", 2, "NAME: a row needs its name, not \" \""},
                                         {"add 1 ' ' X", 2, "FORMULA: a row needs its formula, not \" \""},
                                         {"add 1 O \"$(printf '\\302\\240')\"", 2, "NAME: a row needs its name, not \"\xC2\xA0\""},
                                         {"add 1 O \"$(printf 'ox\\013idation')\"", 2, "NAME: a row's name holds no control character (TAB, line feed, ...), not \"ox\\x0bidation\""},
                                         // A multiplier the editor would round, or one without its formula.
                                         {"add 1 '1.5*O' half", 2, "FORMULA: the part \"1.5*O\" has the multiplier \"1.5\", not a whole number from -32768 to 32767"},
                                         {"add 1 'CH2+-0.5*O' half", 2, "FORMULA: the part \"-0.5*O\" has the multiplier \"-0.5\", not a whole number"},
                                         {"add 1 '40000*O' big", 2, "FORMULA: the part \"40000*O\" has the multiplier \"40000\", not a whole number"},
                                         {"add 1 'O+2*' none", 2, "FORMULA: the part \"2*\" has a multiplier but no formula"},
                                         {"use 5", 1, "there is no row 5"},
                                         {"use 1.5", 2, "ROW: a row number, all or none, not 1.5"},
                                         {"use first", 2, "ROW: a row number, all or none, not first"}}) {
    CliRun r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(fileBytes(), before) << c.args;
  }
  EXPECT_EQ(cli("add-preset phase3").status, 2);
}

// "add" takes what the grammar's table takes, with the parser's mass; it refuses, before the
// editor sees it, a formula it would weigh otherwise than written, and writes no table then.
TEST_F(TransformationsCli, AddTakesTheGrammarTable) {
  int n = 0;
  for (const auto& c : transformationFormulaCases()) {
    const std::string file = home.path() + "/case" + std::to_string(++n) + ".txt";
    const CliRun r = cli("--file '" + file + "' add -- 1 '" + c.text + "' change");
    if (*c.problem != '\0') {
      EXPECT_EQ(r.status, 2) << c.text;
      EXPECT_NE(r.out.find(std::string("FORMULA: ") + c.problem), std::string::npos) << c.text << ": " << r.out;
    } else if (!c.hill) {
      EXPECT_NE(r.status, 0) << c.text;
    } else {
      EXPECT_EQ(r.status, 0) << c.text << ": " << r.out;
      const std::string row = "1\t0\t1\t" + std::string(c.text) + "\t" + offset(c.mass) + "\tchange";
      EXPECT_EQ(TempFolder::read(file).value_or(""), crlf({titleLine(), row})) << c.text;
      continue;
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << c.text;
  }
}

// Each form of "use" from the same table (row 1 in use, rows 2 and 3 not): the "Use ?" field of
// each row afterwards. "none --off" would read as every row in use: refused, the table as it was.
// A table that is missing or has no rows is named as such, not as one with information missing.
TEST_F(TransformationsCli, UseOnATableWithoutRowsSaysSo) {
  const std::string missing = home.path() + "/new.txt";
  const std::string empty = home.folder().write("empty.txt", "");
  struct UseCase {
    std::string args, message;
  };
  for (const UseCase& c : std::vector<UseCase>{
           {"--file '" + missing + "' use all --off", "there is no table " + missing + ": no rows to use\n"},
           {"--file '" + missing + "' use 1", "there is no table " + missing + ": no rows to use\n"},
           {"--file '" + empty + "' use all", "the table " + empty + " has no rows to use\n"}}) {
    CliRun r = cli(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.out, "orvalis-mrm: " + c.message) << c.args;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);
}

TEST_F(TransformationsCli, UseTurnsRowsOnAndOffAsAsked) {
  const std::vector<std::string> rows{"1\t1\t1\tO\t15.995\ta", "2\t0\t1\tH2\t2.016\tb", "3\t0\t-1\tCH2\t-14.016\tc"};
  auto useFlags = [&] {
    std::string flags;
    const std::string bytes = fileBytes();
    for (std::size_t line = bytes.find("\r\n"); line != std::string::npos && line + 2 < bytes.size();
         line = bytes.find("\r\n", line + 2)) {
      const std::size_t field = bytes.find('\t', line + 2) + 1;
      flags += bytes.substr(field, bytes.find('\t', field) - field);
    }
    return flags;
  };
  struct UseCase {
    const char* args;
    int status;
    const char* flags;
  };
  for (const UseCase& c : std::vector<UseCase>{{"use 2", 0, "110"},
                                               {"use 1", 0, "100"},
                                               {"use 1 --off", 0, "000"},
                                               {"use 2 --off", 0, "100"},
                                               {"use all", 0, "111"},
                                               {"use all --off", 0, "000"},
                                               {"use none", 0, "000"},
                                               {"use none --off", 2, "100"}}) {
    SCOPED_TRACE(c.args);
    writeFile(rows);
    ASSERT_EQ(useFlags(), "100");
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(useFlags(), c.flags);
  }
  EXPECT_EQ(cli("use none --off").out,
            "orvalis-mrm: --off: none --off is not taken: use none (or all --off) stops using every row, use all "
            "uses every row\norvalis-mrm: run with --help for the usage\n");
}

TEST_F(TransformationsCli, UnreadableTableFailsEveryCommandAndStaysAsItWas) {
  struct Case {
    const char* name;
    std::function<std::string()> make;  // "" when made, else why it cannot be here
    mode_t type;
  };
  const Case cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(filePath()); return std::string(); }, S_IFDIR},
      {"a FIFO", [&] { return makeFifo(filePath()); }, S_IFIFO},
      {"a device", [&] { return makeZeroDevice(filePath()); }, S_IFCHR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(filePath());
    if (const std::string why = c.make(); !why.empty()) {
      std::cout << "[ SKIPPED  ] " << c.name << ": " << why << '\n';
      continue;
    }
    for (const char* args : {"list", "add 1 O oxidation", "use all", "add-preset phase1", "suggest --smiles CCO"}) {
      const CliRun r = cli(args);
      EXPECT_EQ(r.status, 1) << args << ": " << r.out;
      EXPECT_NE(r.out.find("The transformation table could not be read: "), std::string::npos) << args << ": " << r.out;
      EXPECT_EQ(typeOf(filePath()), c.type) << args;
    }
  }
  std::filesystem::remove_all(filePath());
  // A folder that is not there: the table cannot be reached.
  EXPECT_EQ(cli("--file '" + home.path() + "/none/t.txt' list").status, 1);
}

TEST_F(TransformationsCli, LfOnlyTableKeepsItsRowsWhenARowIsAdded) {
  std::string bytes = titleLine() + "\n";
  for (const char* row : {"1\t1\t1\tO\t15.995\ta", "2\t0\t1\tH2\t2.016\tb", "3\t1\t-1\tCH2\t-14.016\tc"})
    bytes += std::string(row) + "\n";
  home.folder().write(orvalis::kTransformationsFileName, bytes);
  ASSERT_EQ(cli("add 1 S sulfur").status, 0);
  EXPECT_EQ(fileBytes(), crlf({titleLine(), "1\t1\t1\tO\t15.995\ta", "2\t0\t1\tH2\t2.016\tb",
                               "3\t1\t-1\tCH2\t-14.016\tc", "4\t0\t1\tS\t" + offset(kS) + "\tsulfur"}));
}

TEST_F(TransformationsCli, TablesBeyond32767RowsAreChangedWhereAsked) {
  constexpr int kRows = 40000;
  std::vector<std::string> lines{titleLine()};
  for (int r = 1; r <= kRows; ++r) lines.push_back(std::to_string(r) + "\t0\t1\tO\t15.995\tr" + std::to_string(r));
  home.folder().write(orvalis::kTransformationsFileName, crlf(lines));

  CliRun r = cli("use 35000");
  ASSERT_EQ(r.status, 0) << r.out;
  lines[35000] = "35000\t1\t1\tO\t15.995\tr35000";
  EXPECT_EQ(fileBytes(), crlf(lines));

  r = cli("add 2 O last");
  ASSERT_EQ(r.status, 0) << r.out;
  lines.push_back("40001\t0\t2\tO\t" + offset(2 * kO) + "\tlast");
  EXPECT_EQ(fileBytes(), crlf(lines));
}

/// Runs the writers at once, each `each` times "transformations PREFIX add 1 O NAMEi" (PREFIX
/// its options, NAME its own); what any of them reported as failed.
std::string writeAtOnce(const std::string& home, const std::string& program,
                        const std::vector<std::pair<std::string, std::string>>& writers, int each) {
  std::string script;
  for (const auto& [options, name] : writers)
    script += "(for i in $(seq " + std::to_string(each) + "); do VELMORA_HOME='" + home + "' timeout 30 '" + program +
              "' transformations " + options + " add 1 O " + name + "$i >/dev/null || echo failed; done) & ";
  script += "wait";
  FILE* pipe = ::popen(script.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  std::array<char, 256> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

/// Every writer's rows are in `table`, and no other rows than those and `kept` rows before them.
void expectEveryRow(const std::string& table, const std::vector<std::pair<std::string, std::string>>& writers,
                    int each, int kept) {
  int rows = 0;
  for (std::size_t at = 0; (at = table.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
  EXPECT_EQ(rows, 1 + kept + static_cast<int>(writers.size()) * each);  // the title line too
  for (const auto& writer : writers)
    for (int i = 1; i <= each; ++i)
      EXPECT_NE(table.find("\t" + writer.second + std::to_string(i) + "\r\n"), std::string::npos) << writer.second << i;
}

TEST_F(TransformationsCli, TwoWritersAtOnceLoseNoRow) {
  constexpr int kEach = 30;
  ASSERT_EQ(cli("add 1 O first").status, 0);
  const std::vector<std::pair<std::string, std::string>> writers = {{"", "a"}, {"", "b"}};
  EXPECT_EQ(writeAtOnce(home.path(), binaryDir() + "/bin/orvalis-mrm", writers, kEach), "");
  expectEveryRow(fileBytes(), writers, kEach, 1);
}

// Half the writers name the table, half reach it through a link in another folder: they all take
// the lock of the file replaced, so none saves over another's rows.
TEST_F(TransformationsCli, WritersThroughALinkLoseNoRow) {
  constexpr int kWriters = 16, kEach = 4;
  ASSERT_EQ(cli("add 1 O first").status, 0);
  const std::string elsewhere = home.path() + "/elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::create_symlink(filePath(), elsewhere + "/table.txt");
  std::vector<std::pair<std::string, std::string>> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back(w % 2 ? "--file '" + elsewhere + "/table.txt'" : "", "w" + std::to_string(w) + "r");
  EXPECT_EQ(writeAtOnce(home.path(), binaryDir() + "/bin/orvalis-mrm", writers, kEach), "");
  expectEveryRow(fileBytes(), writers, kEach, 1);
  EXPECT_TRUE(std::filesystem::is_symlink(elsewhere + "/table.txt"));
}

// A command that changes a table leaves nothing beside it, wherever the table is and whether the
// command succeeds or not.
TEST_F(TransformationsCli, ChangesLeaveNothingBesideTheTable) {
  TempFolder other;
  struct Case {
    std::string args;
    int status;
  };
  std::vector<Case> cases = {{"add 1 O oxidation", 0},
                             {"use all", 0},
                             {"add-preset phase1", 0},
                             {"--file '" + other.file("new.txt") + "' add 1 O x", 0},
                             {"--file '" + other.file("sp \u00e9.txt") + "' add --use 1 O x", 0}};
  if (makeFifo(other.file("fifo")).empty()) cases.push_back({"--file '" + other.file("fifo") + "' add 1 O x", 1});
  for (const Case& c : cases) {
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.out;
  }
  for (const std::string& folder : {home.path(), other.path()})
    EXPECT_EQ(hiddenNames(folder), std::vector<std::string>{}) << folder;
}

// What keeps a changed table from its folder is told of the table, with the system's reason.
TEST_F(TransformationsCli, AFolderThatCannotTakeTheTableIsNamedAfterIt) {
  const std::string missing = home.path() + "/none/x.txt";
  CliRun r = cli("--file '" + missing + "' add 1 O x");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "orvalis-mrm: Path not found: " + missing + "\n");

  // A folder the user may only read, the table the user's own; every step as an ordinary user.
  const std::string folder = home.path() + "/read-only";
  const std::string table = folder + "/t.txt";
  std::filesystem::create_directory(folder);
  std::ofstream(table, std::ios::binary) << crlf({titleLine(), "1\t0\t1\tO\t" + offset(kO) + "\tx"});
  if (::geteuid() == 0) {
    if (std::system((asNobody() + "'" + binaryDir() + "/bin/orvalis-mrm' --version >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << "the user nobody cannot run the build's programs";
    ::chmod(home.path().c_str(), 0755);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
      ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    ASSERT_EQ(::chown(home.path().c_str(), 65534, 65534), 0);
  }
  const std::string before = TempFolder::read(table).value_or("<missing>");
  ::chmod(folder.c_str(), 0555);
  r = cli("--file '" + table + "' add 1 O y", true);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "orvalis-mrm: Permission denied: " + table + "\n");
  EXPECT_EQ(TempFolder::read(table), before);
  EXPECT_EQ(hiddenNames(folder), std::vector<std::string>{});
}

TEST_F(TransformationsCli, SuggestAddsWhatTheStructureAllowsAndKeepsTheRowsThere) {
  // A table with oxidation not in use and demethylation in use.
  ASSERT_EQ(cli("add 1 O oxidation").status, 0);
  ASSERT_EQ(cli("add --use -- -1 CH2 demethylation").status, 0);
  const std::string kept = crlf({titleLine(), "1\t0\t1\tO\t" + offset(kO) + "\toxidation",
                                 "2\t1\t-1\tCH2\t" + offset(-(kC + 2 * kH)) + "\tdemethylation"});
  ASSERT_EQ(fileBytes(), kept);

  // Caffeine: its C8-H oxidation and its three N-methyls find the rows above, which stay as they
  // were; the phase II rows are new and in use.
  const char* caffeine = "--smiles 'Cn1cnc2c1c(=O)n(C)c(=O)n2C'";
  CliRun r = cli(std::string("suggest ") + caffeine);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("kept row 2 (demethylation, -14.016): N-demethylation (3 sites)"), std::string::npos) << r.out;
  // A kept row out of use leaves its metabolites out of every run: the line says so, and how to use it.
  EXPECT_NE(r.out.find("kept row 1 (oxidation, 15.995): aromatic hydroxylation (1 site), not in use: `orvalis-mrm "
                       "transformations use 1` puts it in use\nkept row 2 (demethylation, -14.016): N-demethylation "
                       "(3 sites)\n"),
            std::string::npos) << r.out;
  const std::string after = fileBytes();
  EXPECT_EQ(after.substr(0, kept.size()), kept);
  // The N9 nitrogen for the glucuronide; the C8 hydroxyl for the two-step rows; two of the three
  // methyls for the didemethylation. The likeliest first.
  const double glucuronide = 6 * kC + 8 * kH + 6 * kO;
  EXPECT_EQ(after.substr(kept.size()),
            crlf({"3\t1\t1\tC6O6H8O\t" + offset(glucuronide + kO) + "\taromatic hydroxylation + glucuronidation (1 site)",
                  "4\t1\t-2\tCH2\t" + offset(-2 * (kC + 2 * kH)) + "\tN,N-didemethylation (3 sites)",
                  "5\t1\t1\tC6O6H8\t" + offset(glucuronide) + "\tN-glucuronidation (N-heterocycle) (1 site)",
                  "6\t1\t1\tSO3O\t" + offset(kS + 4 * kO) + "\taromatic hydroxylation + sulfation (1 site)"}));

  // Asked again, every row is there already: the file is not written (its time, set back an
  // hour, stays), and the output says so, each kept row named once.
  namespace fs = std::filesystem;
  const auto past = fs::last_write_time(filePath()) - std::chrono::hours(1);
  fs::last_write_time(filePath(), past);
  r = cli(std::string("suggest ") + caffeine);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(fileBytes(), after);
  EXPECT_EQ(fs::last_write_time(filePath()), past);
  EXPECT_NE(r.out.find("kept row 5: N-glucuronidation (N-heterocycle) (1 site) (" + offset(glucuronide) + ")\n"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("nothing changed"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("saved " + filePath()), std::string::npos) << r.out;
}

TEST_F(TransformationsCli, SuggestPhasesAndRefusals) {
  // Acetaminophen, phase I only: its phenol conjugates wait for phase II.
  CliRun r = cli("suggest --phase1 --smiles 'CC(=O)Nc1ccc(O)cc1'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(fileBytes().find("\t-1\tC2H2O\t" + offset(-(2 * kC + 2 * kH + kO)) + "\tamide hydrolysis (amine) (1 site)\r\n"),
            std::string::npos);
  EXPECT_EQ(fileBytes().find("glucuronidation"), std::string::npos);
  r = cli("suggest --phase2 --smiles 'CC(=O)Nc1ccc(O)cc1'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(fileBytes().find("glucuronidation (phenol) (1 site)"), std::string::npos);

  const std::string before = fileBytes();
  const std::string empty = home.folder().write("empty.mol", "");
  const std::string blank = home.folder().write("blank.mol", "  \t ");
  const std::string oneLine = home.folder().write("one-line.mol", "CCO");
  const std::string threeLines = home.folder().write("three-lines.mol", "a\nb\nc");
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"suggest --smiles 'C1CC'", 1, "orvalis-mrm: the SMILES could not be read: SMILES Parse Error: unclosed ring"},
           {"suggest --molfile no-such.mol", 1, "orvalis-mrm: "},
           // RDKit reads no molecule from these and says nothing: the file is named.
           {"suggest --molfile '" + empty + "'", 1, "orvalis-mrm: the molfile could not be read: " + empty + " is empty\n"},
           {"suggest --molfile '" + blank + "'", 1,
            "orvalis-mrm: the molfile could not be read: " + blank + " holds nothing but blanks\n"},
           {"suggest --molfile - < /dev/null", 1, "orvalis-mrm: the molfile could not be read: standard input is empty\n"},
           {"suggest --molfile '" + oneLine + "'", 1,
            "orvalis-mrm: the molfile could not be read: " + oneLine +
                " has 1 line, and a molfile has three header lines before its counts line\n"},
           {"suggest --molfile - < '" + threeLines + "'", 1,
            "orvalis-mrm: the molfile could not be read: standard input has 3 lines, and a molfile has three header "
            "lines before its counts line\n"},
           {"suggest", 2, "--smiles or --molfile is required"},
           {"suggest --smiles CC --molfile x.mol", 2, "excludes"},
       }) {
    r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ": " << r.out;
    EXPECT_EQ(fileBytes(), before) << c.args;
  }
}

// --molfile - reads the molfile from standard input: the rows it adds are those of the file.
TEST_F(TransformationsCli, SuggestReadsAMolfileFromStandardInput) {
  const std::string ethanol = home.folder().write("ethanol.mol",
                                                  "ethanol\n  hand-written\n\n  0  0  0     0  0            999 V3000\n"
                                                  "M  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\n"
                                                  "M  V30 1 C 0 0 0 0\nM  V30 2 C 1.54 0 0 0\nM  V30 3 O 2.2 1.2 0 0\n"
                                                  "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\n"
                                                  "M  V30 END BOND\nM  V30 END CTAB\nM  END\n");
  CliRun r = cli("suggest --molfile - < '" + ethanol + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("added row 1: "), std::string::npos) << r.out;
  r = cli("suggest --molfile '" + ethanol + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("nothing changed"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace test
