// A run of orvalis-mrm end to end: the methods it writes, as velmora reads them back, and what it
// says of earlier methods of its name.

#include "apps/EndToEndFixture.h"

namespace e2e {

TEST_F(EndToEnd, MrmRunWritesSplitMethods) {
  newStarter("mrm.dam", {"--scan", "mrm", "--periods", "3", "--duration", "2.5", "--ce-limits", "5,130"});
  writeTransformations();
  const Result r = run(orvalisMrm, mrmArgs("Run"));
  ASSERT_EQ(r.status, 0) << r.err;

  // P -> F, then per offset P+o -> F+o and P+o -> F, for each fragment: 10 transitions, 4 per method.
  const std::vector<std::vector<std::array<double, 3>>> expected = {
      {{300, 100, 20}, {315.995, 115.995, 20}, {315.995, 100, 20}, {476.032, 276.032, 20}},
      {{476.032, 100, 20}, {300, 150, 35}, {315.995, 165.995, 35}, {315.995, 150, 35}},
      {{476.032, 326.032, 35}, {476.032, 150, 35}},
  };
  const std::vector<std::string> names = {"Run.dam", "Run 2.dam", "Run 3.dam"};
  for (std::size_t j = 0; j < names.size(); ++j) {
    SCOPED_TRACE(names[j]);
    EXPECT_NE(r.out.find("wrote " + methods + names[j] + " (" + std::to_string(expected[j].size()) + " transitions)"),
              std::string::npos)
        << r.out;
    const json ms = msMethod(show(methods + names[j]));
    ASSERT_EQ(ms.at("periods").size(), 1u);
    const json& period = ms.at("periods").at(0);
    EXPECT_EQ(period.at("duration").get<double>(), 2.0);  // 2.5 rounds to the even 2
    const json& ranges = period.at("experiments").at(0).at("massRanges");
    ASSERT_EQ(ranges.size(), expected[j].size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(ranges[i].at("q1").get<double>(), expected[j][i][0], 1e-9);
      EXPECT_NEAR(ranges[i].at("q3").get<double>(), expected[j][i][1], 1e-9);
      EXPECT_EQ(ranges[i].at("middle").get<double>(), 0.0);
      EXPECT_EQ(ranges[i].at("dwellTime").get<double>(), 15.0);
      for (const auto& p : ranges[i].at("parameters"))
        if (p.at("name") == "CE") {
          EXPECT_EQ(p.at("start").get<double>(), expected[j][i][2]);
          EXPECT_EQ(p.at("stop").get<double>(), expected[j][i][2]);
        }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(methods + "Run 4.dam"));
  // The run saved its preferences: a second run with no options repeats it.
  EXPECT_TRUE(std::filesystem::exists(home.file("OrvalisMRM Settings.txt")));
  const Result again = run(orvalisMrm, {"generate", "--dry-run"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("would write " + methods + "Run 3.dam (2 transitions)"), std::string::npos) << again.out;
}

TEST_F(EndToEnd, IdaRunFillsTheInclusionList) {
  newStarter("ida.dam", {"--scan", "ida", "--periods", "2", "--duration", "3.5"});
  writeTransformations();
  // No --ida: the starter's first experiment selects the mode, as choosing it in the dialog does.
  const Result r = run(orvalisMrm, {"generate", "--parent", "300", "--starter", methods + "ida.dam", "--name", "Ida"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wrote " + methods + "Ida.dam (5 inclusion entries)"), std::string::npos) << r.out;
  const json ms = msMethod(show(methods + "Ida.dam"));
  ASSERT_EQ(ms.at("periods").size(), 1u);
  const json& period = ms.at("periods").at(0);
  EXPECT_EQ(period.at("duration").get<double>(), 4.0);
  const json& ida = period.at("ida");
  EXPECT_EQ(ida.at("criteria").at("123").get<int>(), 1);
  std::vector<double> masses;
  for (const auto& e : ida.at("inclusionList")) {
    masses.push_back(e.at("mass").get<double>());
    EXPECT_EQ(e.at("values"), json::array({1, 0, 0}));
  }
  ASSERT_EQ(masses.size(), 5u);
  const std::vector<double> expected = {300, 315.995, 315.995, 476.032, 476.032};
  for (std::size_t i = 0; i < masses.size(); ++i) EXPECT_NEAR(masses[i], expected[i], 1e-9) << i;
}

// "(N inclusion entries)" counts what the saved method holds: entries the host refuses (negative
// masses) are not in it.
TEST_F(EndToEnd, IdaRunCountsTheEntriesTheMethodHolds) {
  newStarter("ida.dam", {"--scan", "ida"});
  std::ofstream(home.file("OrvalisMRM Transformations.txt"), std::ios::binary)
      << "      \tUse ?\tGain/Loss\t      Formula         \tMass Offset\t Name\r\n"
      << "1\t1\t-1\tC30\t-400.000\tToo large a loss\r\n"
      << "2\t1\t1\tO\t15.995\tOxidation\r\n";
  const std::vector<std::string> args = {"generate", "--ida", "--internal", "--parent", "300",
                                         "--starter", methods + "ida.dam", "--name", "Ida"};
  auto dryRun = args;
  dryRun.push_back("--dry-run");
  const Result planned = run(orvalisMrm, dryRun);
  ASSERT_EQ(planned.status, 0) << planned.err;
  EXPECT_NE(planned.out.find("would write " + methods + "Ida.dam (3 inclusion entries)"), std::string::npos) << planned.out;
  const Result r = run(orvalisMrm, args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote " + methods + "Ida.dam (3 inclusion entries)\n");
  EXPECT_EQ(msMethod(show(methods + "Ida.dam")).at("periods").at(0).at("ida").at("inclusionList").size(), 3u);
}

// A run that writes fewer methods than an earlier run of its name leaves the earlier run's
// higher-numbered methods as they were, and names them; files of any other name are not its own.
TEST_F(EndToEnd, OlderMethodsOfTheNameThatARunDidNotWriteAreNamed) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  auto runWithMax = [&](const char* max) { return run(orvalisMrm, replaced(mrmArgs("Run"), {"--max", max})); };
  const Result first = runWithMax("1");  // Run.dam, Run 2.dam ... Run 10.dam
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, kMethaneNote);
  for (const char* other : {"Run 03.dam", "Run 1.dam", "Run 11.DAM", "Run 2 3.dam", "Runs 12.dam", "Run 13.dam.bak"})
    home.write("methods/" + std::string(other), "not this run's\n");
  std::filesystem::create_directory(methods + "Run 14.dam");
  auto name = [](int n) { return "Run " + std::to_string(n) + ".dam"; };
  const auto sixth = test::TempFolder::read(methods + name(6));

  struct Case {
    const char* what;
    const char* max;
    int removedFrom;  // methods from this number on are removed first; 0: none
    std::string note;
  };
  const std::string o = "orvalis-mrm: note: ";
  const std::vector<Case> cases = {
      {"as many as before", "1", 0, ""},
      {"five fewer", "2", 0,
       o + "5 older methods of the name \"Run\" were not written by this run and stay as they were: Run 6.dam, "
           "Run 7.dam, Run 8.dam and 2 more\n"},
      {"one fewer", "2", 7,
       o + "1 older method of the name \"Run\" was not written by this run and stays as it was: Run 6.dam\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int n = c.removedFrom; n > 0 && n <= 10; ++n) std::filesystem::remove(methods + name(n));
    const Result r = runWithMax(c.max);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, kMethaneNote + c.note);
  }
  EXPECT_EQ(test::TempFolder::read(methods + name(6)), sixth);
  for (const char* other : {"Run 03.dam", "Run 1.dam", "Run 11.DAM", "Run 2 3.dam", "Runs 12.dam", "Run 13.dam.bak"})
    EXPECT_TRUE(std::filesystem::exists(methods + other)) << other;
}

}  // namespace e2e
