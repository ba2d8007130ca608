// End to end with formulas, adducts, charges and the other options beyond the dialog: the
// diclofenac example of examples/diclofenac, and the options taken alike by generate, its dry run
// and transitions.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Programs.h"
#include "support/TempFolder.h"

namespace {

using nlohmann::json;

// Monoisotopic element masses (AME2020) and the electron (CODATA 2018), by hand.
constexpr double kH = 1.00782503223;
constexpr double kC = 12.0;
constexpr double kN = 14.00307400443;
constexpr double kO = 15.99491461957;
constexpr double kCl = 34.968852682;
constexpr double kElectron = 0.000548579909065;

// The example's offsets have three decimals: a metabolite's m/z lies within half of the last.
constexpr double kOffsetRounding = 0.0005;

using Result = test::ShellResult;

class ChemistryEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = test::buildDir() + "/bin";
    if (!std::filesystem::exists(bin + "/velmora")) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
    methods = home.path() + "/methods/";
    std::filesystem::create_directories(methods);
  }

  /// A shell command line run with the programs on PATH and VELMORA_HOME set to the test's folder.
  Result shell(const std::string& commandLine) {
    return test::runShell("PATH=" + test::shellQuoted(bin) + ":\"$PATH\" VELMORA_HOME=" + test::shellQuoted(home.path()) +
                              " LC_ALL=C " + commandLine,
                          home.path());
  }
  Result orvalisMrm(const std::vector<std::string>& args) {
    std::string line = "orvalis-mrm";
    for (const auto& a : args) line += " " + test::shellQuoted(a);
    return shell(line);
  }

  static json method(const std::string& path) { return json::parse(test::TempFolder::read(path).value_or("null")); }
  static const json& msMethod(const json& m) {
    for (const auto& d : m.at("deviceMethods"))
      if (d.at("kind") == 0) return d;
    throw std::runtime_error("no MS device method");
  }
  static std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    return fields;
  }
  /// Rows of a CSV or TSV text as maps from column name to field (no quoted fields expected).
  static std::vector<std::map<std::string, std::string>> table(const std::string& text, char separator) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    const auto names = split(line, separator);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
      const auto fields = split(line, separator);
      std::map<std::string, std::string> row;
      for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) row[names[i]] = fields[i];
      rows.push_back(std::move(row));
    }
    return rows;
  }

  test::TempFolder home;
  std::string bin, methods;
};

TEST_F(ChemistryEndToEnd, DiclofenacExampleMakesItsMethodsAndLists) {
  const Result r = shell(test::shellQuoted(std::string(ORV_SOURCE_DIR) + "/examples/diclofenac/run.sh"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string out = home.path() + "/diclofenac/";

  // Three metabolites, each [M+H]+ worked out from its formula: atoms less one electron.
  const struct {
    const char* name;
    const char* formula;
    double mz;
  } metabolites[] = {
      {"oxidation", "C14H11Cl2NO3", 14 * kC + 12 * kH + 2 * kCl + kN + 3 * kO - kElectron},        // 312.01888
      {"glucuronidation", "C20H19Cl2NO8", 20 * kC + 20 * kH + 2 * kCl + kN + 8 * kO - kElectron},  // 472.05604
      {"gluc - oxidation", "C20H19Cl2NO9", 20 * kC + 20 * kH + 2 * kCl + kN + 9 * kO - kElectron}, // 488.05096
  };
  const double parent = 14 * kC + 12 * kH + 2 * kCl + kN + 2 * kO - kElectron;  // 296.02396
  const auto skyline = table(test::TempFolder::read(out + "Diclofenac-skyline.csv").value_or(""), ',');
  ASSERT_FALSE(skyline.empty());
  EXPECT_NEAR(std::stod(skyline[0].at("Precursor m/z")), parent, 1e-9);
  for (const auto& m : metabolites) {
    SCOPED_TRACE(m.name);
    bool found = false;
    for (const auto& row : skyline) {
      if (row.at("Precursor Name") != std::string("Diclofenac-MRM + ") + m.name) continue;
      found = true;
      EXPECT_EQ(row.at("Precursor Formula"), m.formula);
      EXPECT_EQ(row.at("Precursor Adduct"), "[M+H]+");
      EXPECT_NEAR(std::stod(row.at("Precursor m/z")), m.mz, kOffsetRounding);
    }
    EXPECT_TRUE(found);
  }
  const auto openms = table(test::TempFolder::read(out + "Diclofenac-openms.tsv").value_or(""), '\t');
  ASSERT_EQ(openms.size(), skyline.size());
  EXPECT_EQ(openms[1].at("SumFormula"), "C14H11Cl2NO3");
  // OpenMS reads the formulas and adducts back (TSV to TraML to TSV).
  const std::string traml = test::shellQuoted(out + "d.TraML"), back = test::shellQuoted(out + "back.tsv");
  ASSERT_EQ(shell("TargetedFileConverter -in " + test::shellQuoted(out + "Diclofenac-openms.tsv") + " -out " + traml +
                  " && TargetedFileConverter -in " + traml + " -out " + back)
                .status,
            0)
      << "TargetedFileConverter (package topp)";
  const auto reread = table(test::TempFolder::read(out + "back.tsv").value_or(""), '\t');
  ASSERT_EQ(reread.size(), openms.size());
  for (const auto& m : metabolites) {
    bool found = false;
    for (const auto& row : reread) {
      if (row.at("CompoundName") != std::string("Diclofenac-MRM + ") + m.name) continue;
      found = true;
      EXPECT_EQ(row.at("SumFormula"), m.formula) << m.name;
      EXPECT_EQ(row.at("Adducts"), "[M+H]+") << m.name;
    }
    EXPECT_TRUE(found) << m.name;
  }

  // The conjugate losses of the glucuronides only, each to its aglycone: the acyl glucuronide to
  // the parent, the glucuronide of the hydroxy metabolite to the hydroxy metabolite.
  std::vector<std::pair<double, double>> losses;
  for (const auto& row : openms)
    if (row.at("Annotation").rfind("conjugate loss", 0) == 0)
      losses.emplace_back(std::stod(row.at("PrecursorMz")), std::stod(row.at("ProductMz")));
  ASSERT_EQ(losses.size(), 2u);
  EXPECT_NEAR(losses[0].first, metabolites[1].mz, 0.05e-3);
  EXPECT_NEAR(losses[0].second, parent, 0.05e-3);
  EXPECT_NEAR(losses[1].first, metabolites[2].mz, 0.05e-3);
  EXPECT_NEAR(losses[1].second, metabolites[0].mz, 0.05e-3);

  // Positive MRM: 20 transitions, each molecule in one method of at most 10, first-fit.
  std::map<std::string, int> methodOfPrecursor;
  const std::vector<std::string> names = {"Diclofenac-MRM.dam", "Diclofenac-MRM 2.dam"};
  std::vector<std::size_t> sizes;
  for (std::size_t j = 0; j < names.size(); ++j) {
    const json doc = method(out + names[j]);
    const auto& ms = msMethod(doc);
    EXPECT_FALSE(ms.contains("polarity"));  // positive, as the starter
    const auto& ranges = ms.at("periods").at(0).at("experiments").at(0).at("massRanges");
    sizes.push_back(ranges.size());
    for (const auto& range : ranges) {
      const std::string q1 = range.at("q1").dump();
      const auto [it, inserted] = methodOfPrecursor.emplace(q1, static_cast<int>(j));
      EXPECT_EQ(it->second, static_cast<int>(j)) << "precursor " << q1 << " split over methods";
    }
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10}));
  EXPECT_FALSE(std::filesystem::exists(out + "Diclofenac-MRM 3.dam"));
  EXPECT_EQ(methodOfPrecursor.size(), 5u);  // the parent and four metabolites

  // Negative mode: [M-H]-, negative polarity.
  const json negative = method(out + "Diclofenac-MRM-neg.dam");
  EXPECT_EQ(msMethod(negative).at("polarity"), "negative");
  const auto& first = msMethod(negative).at("periods").at(0).at("experiments").at(0).at("massRanges").at(0);
  EXPECT_NEAR(first.at("q1").get<double>(), 14 * kC + 10 * kH + 2 * kCl + kN + 2 * kO + kElectron, 1e-9);  // 294.00940

  // IDA: the parent and each metabolite in the inclusion list.
  const json ida = method(out + "Diclofenac-IDA.dam");
  std::vector<double> masses;
  for (const auto& e : msMethod(ida).at("periods").at(0).at("ida").at("inclusionList")) masses.push_back(e.at("mass"));
  ASSERT_EQ(masses.size(), 9u);
  EXPECT_NEAR(masses[0], parent, 1e-9);
  for (const auto& m : metabolites) {
    bool found = false;
    for (const double v : masses) found = found || std::fabs(v - m.mz) <= kOffsetRounding;
    EXPECT_TRUE(found) << m.name;
  }
}

TEST_F(ChemistryEndToEnd, OptionsActAlikeInGenerateDryRunAndTransitionsAndAreNotStored) {
  ASSERT_EQ(shell("velmora method new " + test::shellQuoted(methods + "mrm.dam") + " --scan mrm").status, 0);
  home.write("OrvalisMRM Transformations.txt",
             "      \tUse ?\tGain/Loss\t      Formula         \tMass Offset\t Name\r\n"
             "1\t1\t1\tO\t15.995\toxidation\r\n"
             "2\t1\t1\tC6H8O6\t176.032\tglucuronidation\r\n"
             "3\t1\t-1\tCH2\t-14.016\tdemethylation\r\n");
  auto named = [this](const std::string& name) {
    return std::vector<std::string>{"--mrm",  "--internal", "--parent", "148.5156", "--starter", methods + "mrm.dam",
                                    "--name", name,         "--dwell",  "10",       "--max",     "6"};
  };
  const auto base = named("Run");
  // C14H11Cl2NO2 [M+2H]2+ is (M + 2 H - 2 e) / 2 = 148.5156; 20.3 lies within the starter's CE limits.
  const std::vector<std::string> chemistry = {"--parent-formula", "C14H11Cl2NO2", "--charge", "2", "--product-charge", "1",
                                              "--conjugate-loss", "on", "--ce-predict", "0.05,6", "--keep-molecules-together"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::string> fragments = {"--fragment", "125.0093", "--fragment", "107.02:30"};

  const Result listed = orvalisMrm(with(with(with({"transitions"}, base), chemistry), fragments));
  ASSERT_EQ(listed.status, 0) << listed.err;
  const Result dry = orvalisMrm(with(with(with({"generate", "--dry-run"}, base), chemistry), fragments));
  ASSERT_EQ(dry.status, 0) << dry.err;
  ASSERT_NE(dry.out.find("Method\tQ1"), std::string::npos) << dry.out;
  EXPECT_EQ(dry.out.substr(dry.out.find("Method\tQ1")), listed.out);
  EXPECT_FALSE(std::filesystem::exists(home.file("OrvalisMRM Settings.txt")));

  const auto rows = table(listed.out, '\t');
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].at("Formula"), "C14H11Cl2NO2");
  EXPECT_EQ(rows[0].at("Adduct"), "[M+2H]2+");
  EXPECT_EQ(rows[0].at("Charge"), "2");
  EXPECT_EQ(rows[0].at("CE"), "13.4");  // 0.05 x 148.5156 + 6, to 0.1: predicted, the fragment had none
  bool conjugate = false;
  for (const auto& row : rows) conjugate = conjugate || row.at("Source") == "conjugate loss";
  EXPECT_TRUE(conjugate);

  const Result written = orvalisMrm(with(with(with({"generate"}, base), chemistry), fragments));
  ASSERT_EQ(written.status, 0) << written.err;
  // Every row goes into the method it names, in order, with its Q1, Q3 and CE.
  std::map<std::string, std::size_t> next;
  for (const auto& row : rows) {
    const json doc = method(methods + row.at("Method"));
    const auto& ranges = msMethod(doc).at("periods").at(0).at("experiments").at(0).at("massRanges");
    const auto& range = ranges.at(next[row.at("Method")]++);
    EXPECT_NEAR(range.at("q1").get<double>(), std::stod(row.at("Q1")), 1e-9);
    EXPECT_NEAR(range.at("q3").get<double>(), std::stod(row.at("Q3")), 1e-9);
    for (const auto& p : range.at("parameters")) {
      if (p.at("name") != "CE") continue;
      EXPECT_NEAR(p.at("start").get<double>(), std::stod(row.at("CE")), 1e-4);
    }
    // Positive, as the starter: a method without a polarity stays without one.
    EXPECT_FALSE(msMethod(doc).contains("polarity"));
  }
  EXPECT_EQ(next.size(), 3u);  // the parent with the demethylation, then one metabolite each
  for (const auto& [name, count] : next)
    EXPECT_EQ(msMethod(method(methods + name)).at("periods").at(0).at("experiments").at(0).at("massRanges").size(), count);

  // The settings file is the one a run without the new options writes.
  const std::vector<std::string> withCe = {"--fragment", "125.0093:13.4", "--fragment", "107.02:30"};
  const std::vector<std::string> agreeing = {"--parent-formula", "C14H11Cl2NO2", "--charge", "2", "--conjugate-loss",
                                             "on", "--ce-predict", "0.05,6", "--ce-predict-all",
                                             "--keep-molecules-together"};
  ASSERT_EQ(orvalisMrm(with(with(with({"generate"}, base), agreeing), withCe)).status, 0);
  const auto stored = test::TempFolder::read(home.file("OrvalisMRM Settings.txt"));
  ASSERT_EQ(orvalisMrm(with(with({"generate"}, named("Plain")), withCe)).status, 0);
  ASSERT_EQ(orvalisMrm(with(with({"generate"}, base), withCe)).status, 0);
  EXPECT_EQ(test::TempFolder::read(home.file("OrvalisMRM Settings.txt")), stored);

  // A parent m/z that disagrees with the formula stops every command alike.
  for (const char* command : {"transitions", "generate"}) {
    auto args = with(with({command}, base), {"--parent-formula", "C14H11Cl2NO2"});
    const Result r = orvalisMrm(with(args, withCe));
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.err, "orvalis-mrm: The parent m/z 148.5156 and the m/z 296.024 of C14H11Cl2NO2 [M+H]+ differ by more "
                     "than 0.01.\n")
        << command;
  }
}

}  // namespace
