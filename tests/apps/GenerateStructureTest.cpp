// orvalis-mrm with the drug's structure: the shifted products it keeps or drops, and the
// parent's formula it gives.

#include "apps/EndToEndFixture.h"

namespace e2e {

// With the drug's structure, a conjugate at a carboxylic acid loses its shifted product unless
// asked for, and the Source column says why each metabolite transition is there.
TEST_F(EndToEnd, StructureJudgesTheShiftedProducts) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();  // oxidation +15.995 and glucuronidation +176.032 in use
  {
    // Multiples: two oxidations need two oxidation sites, two glucuronides two hydroxyls.
    std::ofstream more(home.file("OrvalisMRM Transformations.txt"), std::ios::binary | std::ios::app);
    more << "5\t1\t2\tO\t31.990\tDi-oxidation\r\n6\t1\t2\tC6H8O6\t352.064\tBis-glucuronide\r\n";
  }
  const std::vector<std::string> args = {"transitions", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20",
                                         "--starter", methods + "mrm.dam", "--name", "Drug", "--dwell", "15", "--max", "50"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = args;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  const std::string diclofenac = "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl";  // glucuronide only at its acid
  const std::string acetaminophen = "CC(=O)Nc1ccc(O)cc1";           // glucuronide at its phenol
  const std::string oxidation = "aromatic hydroxylation (7 sites) / aliphatic hydroxylation (1 site)";
  const std::string acyl =
      "acyl glucuronidation (1 site); conjugate at a carboxylic acid, so its common neutral loss (shifted product) "
      "transitions are ";
  const std::string noSites = "in the table; the structure offers no sites for its whole change";
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    std::vector<std::string> present;  // lines of the table, Method column left out
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"no structure: today's list", {},
       {"300\t100\t20\tparent\t\tfragment 1", "476.032\t276.032\t20\tcommon neutral loss\tGlucuronidation\tfragment 1 + Glucuronidation",
        "476.032\t100\t20\tcommon fragment\tGlucuronidation\tfragment 1"},
       {}},
      {"diclofenac", {"--smiles", diclofenac},
       {"315.995\t115.995\t20\tcommon neutral loss: " + oxidation + "\tOxidation\tfragment 1 + Oxidation",
        "476.032\t100\t20\tcommon fragment: " + acyl + "left out\tGlucuronidation\tfragment 1",
        "331.99\t131.99\t20\tcommon neutral loss: 2 x (" + oxidation + ")\tDi-oxidation\tfragment 1 + Di-oxidation",
        "652.064\t100\t20\tcommon fragment: " + noSites + "\tBis-glucuronide\tfragment 1"},
       {"476.032\t276.032"}},
      // The conjugate's own loss stays; its reason names the transitions left out. A row that
      // holds no conjugate has no such loss.
      {"diclofenac, conjugate loss", {"--smiles", diclofenac, "--conjugate-loss", "on"},
       {"476.032\t300\t20\tconjugate loss: " + acyl + "left out\tGlucuronidation\tparent"},
       {"476.032\t276.032", "331.99\t300"}},
      {"diclofenac, all shifted", {"--smiles", diclofenac, "--all-shifted"},
       {"476.032\t276.032\t20\tcommon neutral loss: " + acyl + "kept (--all-shifted)\tGlucuronidation\tfragment 1 + Glucuronidation"},
       {}},
      // A phenol's glucuronide leaves first in the collision cell: its fragments show unchanged.
      {"acetaminophen", {"--smiles", acetaminophen},
       {"476.032\t100\t20\tcommon fragment: glucuronidation (phenol) (1 site)\tGlucuronidation\tfragment 1",
        "331.99\t131.99\t20\tcommon neutral loss: 2 x (aromatic hydroxylation (4 sites) / aliphatic hydroxylation (1 site))"
        "\tDi-oxidation\tfragment 1 + Di-oxidation",
        "652.064\t452.064\t20\tcommon neutral loss: " + noSites + "\tBis-glucuronide\tfragment 1 + Bis-glucuronide"},
       {"476.032\t276.032"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run(orvalisMrm, with(c.extra));
    ASSERT_EQ(r.status, 0) << r.err;
    // With a structure the Source also says which product of the fragment is kept and why.
    auto shows = [&](const std::string& line) {
      std::size_t cut = 0;
      for (int tab = 0; tab < 4 && cut != std::string::npos; ++tab) cut = line.find('\t', cut + (tab ? 1 : 0));
      const std::string head = "Drug.dam\t" + line.substr(0, cut), tail = line.substr(cut) + "\n";
      for (std::size_t at = r.out.find(head); at != std::string::npos; at = r.out.find(head, at + 1)) {
        const std::size_t end = r.out.find('\n', at) + 1;
        const std::string rest = r.out.substr(at + head.size(), end - at - head.size());
        if (rest == tail || (rest.rfind("; fragment ", 0) == 0 && rest.size() > tail.size() &&
                             rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0))
          return true;
      }
      return false;
    };
    for (const auto& line : c.present) EXPECT_TRUE(shows(line)) << line << "\n" << r.out;
    for (const auto& line : c.absent) EXPECT_EQ(r.out.find("Drug.dam\t" + line), std::string::npos) << line;
  }

  // An unreadable structure stops the run before its checks: nothing written, settings included.
  const Result bad = run(orvalisMrm, {"generate", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20",
                                      "--starter", methods + "mrm.dam", "--name", "Bad", "--dwell", "15", "--max", "50",
                                      "--smiles", "C1CC"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("orvalis-mrm: the SMILES could not be read: SMILES Parse Error: unclosed ring"), std::string::npos)
      << bad.err;
  EXPECT_FALSE(std::filesystem::exists(methods + "Bad.dam"));
  EXPECT_FALSE(std::filesystem::exists(home.file("OrvalisMRM Settings.txt")));
}

// A structure gives the parent's formula: the list is the one --parent-formula gives, with
// the adduct the given parent m/z is; a parent m/z it explains under no common ion is warned of,
// and the run writes what it wrote before; under a given adduct it is refused.
TEST_F(EndToEnd, StructureGivesTheParentFormula) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();  // oxidation +15.995 and glucuronidation +176.032 in use
  const std::string diclofenac = "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl";
  // Acetaminophen drawn in Kekule form, its atoms a little apart.
  std::string atoms, bonds;
  const std::vector<std::string> elements = {"C", "C", "O", "N", "C", "C", "C", "C", "O", "C", "C"};
  for (std::size_t k = 0; k < elements.size(); ++k) {
    char line[80];
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                  1.5 * static_cast<double>(k), static_cast<double>(k % 2), 0.0, elements[k].c_str());
    atoms += line;
  }
  for (const auto& [a, b, order] : std::vector<std::array<int, 3>>{
           {1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {5, 6, 2}, {6, 7, 1}, {7, 8, 2}, {8, 9, 1}, {8, 10, 1},
           {10, 11, 2}, {11, 5, 1}}) {
    char line[40];
    std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", a, b, order);
    bonds += line;
  }
  const std::string molfile =
      home.write("acetaminophen.mol", "acetaminophen\n  hand-written\n\n 11 11  0  0  0  0  0  0  0  0999 V2000\n" +
                                          atoms + bonds + "M  END\n");
  const std::vector<std::string> args = {"transitions", "--mrm", "--internal", "--starter", methods + "mrm.dam",
                                         "--name", "Drug", "--dwell", "15", "--max", "50"};
  // Each row's Q1, Q3, transformation, product, formula and adduct: the Source says more with a
  // structure, and the CE is the fragment's.
  auto listOf = [&](std::vector<std::string> extra, Result* result = nullptr) {
    std::vector<std::string> all = args;
    all.insert(all.end(), extra.begin(), extra.end());
    // A fragment of each drug: diclofenac's 250.0, acetaminophen's 110.06.
    const bool diclofenacRun =
        std::any_of(extra.begin(), extra.end(), [](const std::string& a) { return a.find("Cl") != std::string::npos; });
    all.insert(all.end(), {"--fragment", diclofenacRun ? "250:20" : "110.06:20"});
    const Result r = run(orvalisMrm, all);
    if (result) *result = r;
    std::vector<std::string> rows;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
      std::string row;
      for (std::size_t k : {1, 2, 5, 6, 7, 8}) row += (k < cells.size() ? cells[k] : "-") + "|";
      rows.push_back(row);
    }
    return rows;
  };
  struct Case {
    const char* what;
    std::vector<std::string> given;
    std::vector<std::string> sameAs;  // the same run with these options in place of the formula's source
    int status;
    std::string said;  // on standard error
  };
  const std::string smiles = "--smiles", formula = "--parent-formula";
  const std::vector<Case> cases = {
      {"SMILES alone", {smiles, diclofenac}, {smiles, diclofenac, formula, "C14H11Cl2NO2"}, 0, ""},
      {"SMILES and its [M+H]+", {smiles, diclofenac, "--parent", "296.024"},
       {smiles, diclofenac, formula, "C14H11Cl2NO2", "--parent", "296.024"}, 0, ""},
      {"SMILES and its [M+Na]+", {smiles, diclofenac, "--parent", "318.006"},
       {smiles, diclofenac, formula, "C14H11Cl2NO2", "--adduct", "[M+Na]+", "--parent", "318.006"}, 0,
       "orvalis-mrm: note: the parent m/z 318.006 is the m/z 318.0059 of the structure's C14H11Cl2NO2 (--smiles) "
       "[M+Na]+, not [M+H]+: its ions are taken as [M+Na]+ (--adduct names another)\n"},
      // The structure's formula left aside: the parent m/z and the offsets, as before.
      {"SMILES and another m/z", {smiles, diclofenac, "--parent", "300"}, {}, 0,
       "orvalis-mrm: warning: the parent m/z 300 is not the m/z 296.024 of the structure's C14H11Cl2NO2 (--smiles) "
       "[M+H]+ nor that of another common ion of charge 1 within 0.01: the metabolites' m/z come from the parent "
       "m/z and the table's offsets, without formulas (--adduct names the ion, --parent-formula the formula)\n"},
      {"SMILES, another m/z and the adduct", {smiles, diclofenac, "--parent", "300", "--adduct", "[M+H]+"}, {}, 1,
       "orvalis-mrm: The parent m/z 300 and the m/z 296.024 of the structure's C14H11Cl2NO2 (--smiles) [M+H]+ "
       "differ by more than 0.01.\n"},
      {"molfile", {"--molfile", molfile}, {"--molfile", molfile, formula, "C8H9NO2"}, 0, ""},
      {"molfile and the SMILES alike", {"--molfile", molfile}, {smiles, "CC(=O)Nc1ccc(O)cc1"}, 0, ""},
      {"the salt of a SMILES", {smiles, "[Na+].[O-]C(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl"},
       {smiles, "[Na+].[O-]C(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl", formula, "C14H11Cl2NO2"}, 0,
       "orvalis-mrm: note: the parent formula is C14H11Cl2NO2, the structure's largest part as a neutral molecule; "
       "left out: Na\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r;
    const auto rows = listOf(c.given, &r);
    EXPECT_EQ(r.status, c.status);
    // Notes of the table (its row left out) aside, the run says this and nothing else.
    std::string err = r.err;
    if (const auto at = err.find(kMethaneNote); at != std::string::npos) err.erase(at, kMethaneNote.size());
    EXPECT_EQ(err, c.said);
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
      continue;
    }
    if (!c.sameAs.empty()) {
      Result same;
      EXPECT_EQ(rows, listOf(c.sameAs, &same));
      EXPECT_EQ(same.status, 0) << same.err;
    }
    ASSERT_GE(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0], "Q1|Q3|Transformation|Product|" + std::string(c.sameAs.empty() ? "-|-|" : "Formula|Adduct|"));
  }
  // The exact m/z of diclofenac's ions, and the old arithmetic where the formula is left aside.
  const auto alone = listOf({smiles, diclofenac});
  EXPECT_EQ(alone[1].substr(0, 11), "296.0239604") << alone[1];
  const auto other = listOf({smiles, diclofenac, "--parent", "300"});
  EXPECT_NE(std::find(other.begin(), other.end(), "315.995|265.995|Oxidation|fragment 1 + Oxidation|-|-|"), other.end());
}

}  // namespace e2e
