// The transition lists of real runs (starters made by velmora, lists written by orvalis-mrm) read
// by the real tools of OpenMS (package topp): TargetedFileConverter and XMLValidator.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Unicode.h"
#include "support/Programs.h"
#include "support/SkylineListReader.h"
#include "support/TempFolder.h"

namespace {

// The TraML schema Debian's OpenMS installs.
const std::string kTraMLSchema = "/usr/share/openms/SCHEMAS/TraML1.0.0.xsd";

struct Result {
  int status = -1;
  std::string out;  ///< standard output and standard error together
};

/// A TSV table: its header and its rows by header name.
struct Table {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
};

Table parseTsv(const std::string& text) {
  Table t;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (t.header.empty()) {
      t.header = fields;
      continue;
    }
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < fields.size() && i < t.header.size(); ++i) row[t.header[i]] = fields[i];
    t.rows.push_back(row);
  }
  return t;
}

class TransitionExportTools : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string bin = test::buildDir() + "/bin";
    velmora = bin + "/velmora";
    orvalisMrm = bin + "/orvalis-mrm";
    if (!std::filesystem::exists(velmora)) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
    ASSERT_TRUE(std::filesystem::exists(orvalisMrm));
    // Oxidation once and twice, the same name for a loss, and glucuronidation.
    std::ofstream table(home.file("OrvalisMRM Transformations.txt"), std::ios::binary);
    table << "      \tUse ?\tGain/Loss\t      Formula         \tMass Offset\t Name\r\n"
          << "1\t1\t1\tO\t15.995\toxidation\r\n"
          << "2\t1\t2\tO\t31.990\toxidation\r\n"
          << "3\t1\t-1\tO\t-15.995\toxidation\r\n"
          << "4\t1\t1\tC6H8O6\t176.032\tglucuronidation\r\n";
    table.close();
    ASSERT_EQ(run(velmora, {"method", "new", home.file("mrm.dam"), "--scan", "mrm"}).status, 0);
    ASSERT_EQ(run(velmora, {"method", "new", home.file("ida.dam"), "--scan", "ida"}).status, 0);
  }

  /// Runs a program with the test's data folder; standard output and error land in one text.
  Result run(const std::string& program, const std::vector<std::string>& args) {
    std::string cmd = "VELMORA_HOME=" + test::shellQuoted(home.path()) + " LC_ALL=C " + test::shellQuoted(program);
    for (const auto& a : args) cmd += " " + test::shellQuoted(a);
    const std::string out = home.file("output.txt");
    cmd += " >" + test::shellQuoted(out) + " 2>&1";
    const int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = test::TempFolder::read(out).value_or("");
    return r;
  }

  /// The options of a run in either mode: the example drug with two fragments.
  std::vector<std::string> runOptions(bool ida) {
    if (ida) return {"--ida", "--internal", "--parent", "445.2", "--starter", home.file("ida.dam"), "--name", "Drug"};
    return {"--mrm",       "--internal", "--parent", "445.2",        "--fragment", "285.1:25", "--fragment",
            "167.0:40",    "--starter",  home.file("mrm.dam"), "--name", "Drug", "--dwell", "20", "--max", "4"};
  }

  /// Writes the list of a run to `file`, with the format given (or none: the extension decides).
  void writeList(bool ida, const std::string& file, const std::string& format = {}) {
    std::vector<std::string> args = {"transitions"};
    for (const auto& o : runOptions(ida)) args.push_back(o);
    if (!format.empty()) args.insert(args.end(), {"--format", format});
    args.insert(args.end(), {"--output", file});
    const Result r = run(orvalisMrm, args);
    ASSERT_EQ(r.status, 0) << r.out;
  }

  /// Runs an OpenMS tool; it must succeed and warn about nothing.
  void openMs(const std::string& tool, const std::vector<std::string>& args) {
    const Result r = run(tool, args);
    ASSERT_EQ(r.status, 0) << tool << ":\n" << r.out;
    std::string lower = r.out;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("warn"), std::string::npos) << tool << ":\n" << r.out;
  }
  void validate(const std::string& traml) {
    openMs("XMLValidator", {"-in", traml, "-schema", kTraMLSchema});
  }

  /// The tools are part of the test packages: missing, they fail the test.
  void requireOpenMs() {
    for (const char* tool : {"TargetedFileConverter", "XMLValidator"})
      ASSERT_EQ(std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()), 0)
          << tool << " is missing: install the Debian package topp (scripts/packages.txt)";
    ASSERT_TRUE(std::filesystem::exists(kTraMLSchema)) << kTraMLSchema << " is missing (package openms-common)";
  }

  /// Every transition of `ours` (an OpenMS TSV written by orvalis-mrm) comes back in `back`
  /// with its masses, collision energy, compound and charge.
  static void expectSameTransitions(const Table& ours, const Table& back) {
    ASSERT_EQ(back.rows.size(), ours.rows.size());
    std::map<std::string, std::map<std::string, std::string>> byId;
    for (const auto& row : back.rows) byId[row.at("TransitionId")] = row;
    for (const auto& row : ours.rows) {
      const std::string& id = row.at("TransitionId");
      ASSERT_TRUE(byId.count(id)) << id;
      const auto& b = byId[id];
      EXPECT_NEAR(std::stod(b.at("PrecursorMz")), std::stod(row.at("PrecursorMz")), 1e-9) << id;
      EXPECT_NEAR(std::stod(b.at("ProductMz")), std::stod(row.at("ProductMz")), 1e-9) << id;
      // No collision energy (an inclusion entry) comes back as OpenMS's "none", -1.
      const std::string ce = row.at("CollisionEnergy");
      EXPECT_NEAR(std::stod(b.at("CollisionEnergy")), ce.empty() ? -1.0 : std::stod(ce), 1e-9) << id;
      EXPECT_EQ(b.at("CompoundName"), row.at("CompoundName")) << id;
      EXPECT_EQ(b.at("TransitionGroupId"), row.at("TransitionGroupId")) << id;
      EXPECT_EQ(std::stoi(b.at("PrecursorCharge")), std::stoi(row.at("PrecursorCharge"))) << id;
      EXPECT_EQ(std::stoi(b.at("ProductCharge")), std::stoi(row.at("ProductCharge"))) << id;
      EXPECT_EQ(std::stod(b.at("NormalizedRetentionTime")), -1.0) << id;  // still no retention time
    }
  }

  Table readTable(const std::string& file) { return parseTsv(test::TempFolder::read(file).value_or("")); }

  test::TempFolder home;
  std::string velmora, orvalisMrm;
};

TEST_F(TransitionExportTools, TheOpenMsExportComesBackThroughTraML) {
  ASSERT_NO_FATAL_FAILURE(requireOpenMs());
  for (const bool ida : {false, true}) {
    SCOPED_TRACE(ida ? "IDA" : "MRM");
    const std::string tsv = home.file("list.tsv"), traml = home.file("converted.TraML"), back = home.file("back.tsv");
    writeList(ida, tsv, "openms");
    openMs("TargetedFileConverter", {"-in", tsv, "-out", traml});
    validate(traml);
    openMs("TargetedFileConverter", {"-in", traml, "-out", back});
    const Table ours = readTable(tsv);
    EXPECT_EQ(ours.rows.size(), ida ? 5u : 18u);  // IDA: the parent and four metabolites
    expectSameTransitions(ours, readTable(back));
  }
}

TEST_F(TransitionExportTools, TheNativeTraMLIsValidAndReadsBackToTheSameTransitions) {
  ASSERT_NO_FATAL_FAILURE(requireOpenMs());
  for (const bool ida : {false, true}) {
    SCOPED_TRACE(ida ? "IDA" : "MRM");
    const std::string traml = home.file("list.TraML"), back = home.file("back.tsv"), reference = home.file("ref.tsv");
    writeList(ida, traml);  // the extension chooses TraML
    writeList(ida, reference, "openms");
    validate(traml);
    openMs("TargetedFileConverter", {"-in", traml, "-out", back});
    expectSameTransitions(readTable(reference), readTable(back));
  }
}

TEST_F(TransitionExportTools, TheNativeTraMLBecomesAnOpenSwathLibrary) {
  // OpenSWATH's library (PQP) needs every compound's retention time, even OpenMS's "none".
  ASSERT_NO_FATAL_FAILURE(requireOpenMs());
  for (const bool ida : {false, true}) {
    SCOPED_TRACE(ida ? "IDA" : "MRM");
    const std::string mode = ida ? "ida" : "mrm";
    const std::string traml = home.file(mode + ".TraML"), pqp = home.file(mode + ".pqp");
    const std::string back = home.file(mode + "-back.tsv"), reference = home.file(mode + "-ref.tsv");
    writeList(ida, traml);
    writeList(ida, reference, "openms");
    openMs("TargetedFileConverter", {"-in", traml, "-out", pqp});
    openMs("TargetedFileConverter", {"-in", pqp, "-out", back});
    // A library numbers its transitions and keeps no collision energy: the masses and compounds
    // come back.
    const auto measured = [](const Table& t) {
      std::multiset<std::tuple<long long, long long, std::string>> out;
      for (const auto& row : t.rows)
        out.emplace(std::llround(std::stod(row.at("PrecursorMz")) * 1e6), std::llround(std::stod(row.at("ProductMz")) * 1e6),
                    row.at("CompoundName"));
      return out;
    };
    const Table ours = readTable(reference);
    EXPECT_EQ(ours.rows.size(), ida ? 5u : 18u);
    EXPECT_EQ(measured(readTable(back)), measured(ours));
  }
}

TEST_F(TransitionExportTools, ANegativeStarterExportsNegativeIonsSkylineAndOpenMsTake) {
  // A negative starter (CE limits and DP below 0), no --charge: the methods stay negative, and
  // so do the exports' charges; Skyline gets the magnitudes of CE and DP.
  ASSERT_NO_FATAL_FAILURE(requireOpenMs());
  const std::string starter = home.file("neg.dam");
  ASSERT_EQ(run(velmora, {"method", "new", starter, "--scan", "mrm", "--ce-limits", "-130,-5"}).status, 0);
  std::string text = test::TempFolder::read(starter).value_or("");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"\"kind\": 0,", "\"kind\": 0, \"polarity\": \"negative\","},
           {"\"start\":80.0,\"stop\":80.0,\"min\":0.0,\"max\":400.0", "\"start\":-80.0,\"stop\":-80.0,\"min\":-400.0,\"max\":0.0"}}) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  }
  std::ofstream(starter, std::ios::binary) << text;
  const auto write = [&](const std::string& file, const std::string& format) {
    const Result r = run(orvalisMrm, {"transitions", "--mrm", "--internal", "--parent", "445.2", "--fragment", "285.1:-25",
                                      "--starter", starter, "--name", "Drug", "--dwell", "20", "--max", "100", "--format", format,
                                      "--output", file});
    ASSERT_EQ(r.status, 0) << r.out;
  };
  const std::string csv = home.file("neg.csv"), tsv = home.file("neg.tsv"), traml = home.file("neg.TraML");
  write(csv, "skyline");
  const auto list = test::readSkylineList(test::TempFolder::read(csv).value_or(""));
  EXPECT_EQ(list.problems, std::vector<std::string>{});
  ASSERT_EQ(list.rows.size(), 9u);
  for (const auto& row : list.rows) {
    EXPECT_EQ(row.at("Precursor Charge"), "-1");
    EXPECT_EQ(row.at("Product Charge"), "-1");
    EXPECT_EQ(row.at("Explicit Collision Energy"), "25");
    EXPECT_EQ(row.at("Explicit Declustering Potential"), "80");
  }
  write(tsv, "openms");
  openMs("TargetedFileConverter", {"-in", tsv, "-out", traml});
  for (const auto& row : readTable(tsv).rows) {
    EXPECT_EQ(row.at("PrecursorCharge"), "-1");
    EXPECT_EQ(row.at("CollisionEnergy"), "-25");  // OpenMS keeps the instrument's sign
  }
}

// Names as users give them, through every format and the reader each is for: OpenMS's tools both
// ways (and xmllint), Skyline's rules, the TSV's columns. Every file is valid UTF-8 on one line
// per row, and the ids of two drugs named in Japanese stay apart when their lists are merged.
TEST_F(TransitionExportTools, EveryNameReachesEveryReader) {
  ASSERT_NO_FATAL_FAILURE(requireOpenMs());
  ASSERT_EQ(std::system("command -v xmllint >/dev/null"), 0) << "xmllint is missing: install libxml2-utils";
  struct Name {
    const char* what;
    std::string given;     ///< as the table holds it
    std::string exported;  ///< as the exports write it
  };
  const std::vector<Name> transformations = {
      {"ASCII", "oxidation", "oxidation"},
      {"CJK", "\xe3\x82\xb0\xe3\x83\xab\xe3\x82\xaf\xe3\x83\xad\xe3\x83\xb3\xe9\x85\xb8\xe6\x8a\xb1\xe5\x90\x88",
       "\xe3\x82\xb0\xe3\x83\xab\xe3\x82\xaf\xe3\x83\xad\xe3\x83\xb3\xe9\x85\xb8\xe6\x8a\xb1\xe5\x90\x88"},
      {"accents", "hydroxylation \xc3\xa0 la cr\xc3\xa8me", "hydroxylation \xc3\xa0 la cr\xc3\xa8me"},
      // what a CR LF table keeps inside a field: a lone LF and CR, VT, FF, SOH
      {"control characters", "sul\nfo\rna\x0bti\x0c\x01on", "sul fo na ti  on"},
      {"comma", "methylation, N", "methylation, N"},
      {"quotes", "\"acetyl\" ation", "\"acetyl\" ation"},
  };
  const char* offsets[] = {"15.995", "176.032", "31.990", "79.957", "14.016", "42.011"};
  std::string table = "\xEF\xBB\xBF      \tUse ?\tGain/Loss\t      Formula         \tMass Offset\t Name\r\n";
  for (std::size_t k = 0; k < transformations.size(); ++k)
    table += std::to_string(k + 1) + "\t1\t1\t\t" + offsets[k] + "\t" + transformations[k].given + "\r\n";
  std::ofstream(home.file("OrvalisMRM Transformations.txt"), std::ios::binary) << table;

  struct Drug {
    std::string given, exported;
  };
  const std::vector<Drug> drugs = {
      {"\xe3\x82\xa2\xe3\x82\xb9\xe3\x83\x94\xe3\x83\xaa\xe3\x83\xb3 Caf\xc3\xa9, \"7\"",
       "\xe3\x82\xa2\xe3\x82\xb9\xe3\x83\x94\xe3\x83\xaa\xe3\x83\xb3 Caf\xc3\xa9, \"7\""},
      {"\xe3\x82\xa4\xe3\x83\x96\xe3\x83\x97\xe3\x83\xad\xe3\x83\x95\xe3\x82\xa7\xe3\x83\xb3",
       "\xe3\x82\xa4\xe3\x83\x96\xe3\x83\x97\xe3\x83\xad\xe3\x83\x95\xe3\x82\xa7\xe3\x83\xb3"},
      {"caf\xe9", "caf\xef\xbf\xbd"},  // a name typed in Latin-1: no UTF-8
  };
  const auto validText = [](const std::string& text, const std::string& what) {
    for (std::string_view rest = text; !rest.empty();) {
      const platform::Utf8Char c = platform::utf8CharAt(rest, 0);
      const std::size_t n = c.valid ? c.length : 0;
      ASSERT_NE(n, 0u) << what << ": no UTF-8 at byte " << text.size() - rest.size();
      ASSERT_TRUE(n > 1 || rest[0] == '\t' || rest[0] == '\n' || static_cast<unsigned char>(rest[0]) >= 0x20)
          << what << ": control character at byte " << text.size() - rest.size();
      rest.remove_prefix(n);
    }
  };
  // OpenMS drops commas and quotes from the text cells it reads.
  const auto asOpenMsReads = [](std::string text) {
    std::erase_if(text, [](char c) { return c == ',' || c == '"'; });
    return text;
  };

  std::vector<std::string> openMsLists;
  for (std::size_t d = 0; d < drugs.size(); ++d) {
    SCOPED_TRACE("drug " + std::to_string(d));
    const std::string stem = home.file("d" + std::to_string(d));
    std::set<std::string> names = {drugs[d].exported};
    for (const auto& t : transformations) names.insert(drugs[d].exported + " + " + t.exported);
    const std::string openmsFile = stem + ".tsv", traml = stem + ".TraML", csv = stem + ".csv", tsvFile = stem + "-table.tsv";
    for (const auto& [format, file] : std::vector<std::pair<std::string, std::string>>{
             {"openms", openmsFile}, {"traml", traml}, {"skyline", csv}, {"tsv", tsvFile}}) {
      const Result r = run(orvalisMrm, {"transitions", "--mrm", "--internal", "--parent", "445.2", "--fragment", "285.1:25",
                                        "--starter", home.file("mrm.dam"), "--name", drugs[d].given, "--dwell", "20",
                                        "--max", "100", "--format", format, "--output", file});
      ASSERT_EQ(r.status, 0) << format << ": " << r.out;
      validText(test::TempFolder::read(file).value_or(""), format);
    }
    // OpenMS's TSV, to TraML and back; the TraML, checked and read back.
    const Table ours = readTable(openmsFile);
    ASSERT_EQ(ours.rows.size(), 13u);  // the parent's, and each metabolite's two
    std::set<std::string> compounds;
    for (const auto& row : ours.rows) compounds.insert(row.at("CompoundName"));
    EXPECT_EQ(compounds, names);
    openMs("TargetedFileConverter", {"-in", openmsFile, "-out", stem + "-converted.TraML"});
    validate(stem + "-converted.TraML");
    openMs("TargetedFileConverter", {"-in", stem + "-converted.TraML", "-out", stem + "-converted.tsv"});
    openMs("xmllint", {"--noout", traml});
    validate(traml);
    openMs("TargetedFileConverter", {"-in", traml, "-out", stem + "-back.tsv"});
    // Through TraML a name comes back whole; OpenMS's TSV reader drops commas and quotes.
    for (const bool fromTsv : {true, false}) {
      SCOPED_TRACE(fromTsv ? "from the TSV" : "from the TraML");
      const Table t = readTable(stem + (fromTsv ? "-converted.tsv" : "-back.tsv"));
      ASSERT_EQ(t.rows.size(), ours.rows.size());
      std::map<std::string, std::string> nameOf;
      for (const auto& row : t.rows) nameOf[row.at("TransitionId")] = row.at("CompoundName");
      for (const auto& row : ours.rows) {
        const std::string& name = row.at("CompoundName");
        EXPECT_EQ(nameOf[row.at("TransitionId")], fromTsv ? asOpenMsReads(name) : name) << row.at("TransitionId");
      }
    }
    // Skyline: its rules hold, each molecule a precursor of its own name.
    const auto skyline = test::readSkylineList(test::TempFolder::read(csv).value_or(""));
    EXPECT_EQ(skyline.problems, std::vector<std::string>{});
    std::set<std::string> precursors;
    for (const auto& row : skyline.rows) precursors.insert(row.at("Precursor Name"));
    EXPECT_EQ(precursors, names);
    // The TSV: a line per row, each with the header's TABs.
    std::istringstream tsv(test::TempFolder::read(tsvFile).value_or(""));
    std::vector<std::string> lines;
    for (std::string line; std::getline(tsv, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1 + ours.rows.size());
    for (const auto& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
    openMsLists.push_back(openmsFile);
  }
  // Two drugs' lists as one: no id repeats.
  std::string merged = test::TempFolder::read(openMsLists[0]).value_or("");
  const std::string second = test::TempFolder::read(openMsLists[1]).value_or("");
  merged += second.substr(second.find('\n') + 1);
  std::ofstream(home.file("merged.tsv"), std::ios::binary) << merged;
  openMs("TargetedFileConverter", {"-in", home.file("merged.tsv"), "-out", home.file("merged.TraML")});
  validate(home.file("merged.TraML"));
}

TEST_F(TransitionExportTools, TheListReplacesTheOutputFileWhole) {
  const std::string file = home.file("list.csv");
  std::ofstream(file) << "an older, longer list that must go entirely\n";
  writeList(false, file);  // .csv: Skyline's list
  const std::string csv = test::TempFolder::read(file).value_or("");
  EXPECT_EQ(csv.rfind("Molecule List Name,", 0), 0u) << csv;
  EXPECT_EQ(csv.find("older"), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(home.path()))  // no temporary file left
    EXPECT_TRUE(entry.path().filename() == "list.csv" || entry.path().filename().string().find("list.csv") == std::string::npos)
        << entry.path();

  // An extension that names no format is a usage error, and the old file stays.
  std::vector<std::string> args = {"transitions"};
  for (const auto& o : runOptions(false)) args.push_back(o);
  args.insert(args.end(), {"--output", file + ".txt"});
  const Result r = run(orvalisMrm, args);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("--format"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(file + ".txt"));
}

}  // namespace
