// How orvalis-mrm saves: runs that write one folder take turns, a folder it cannot write keeps
// what it held, a failure names what was written, a run cut short is completed by the next save.

#include "apps/EndToEndFixture.h"

namespace e2e {

TEST_F(EndToEnd, TwoRunsWritingTheSameNamesTakeTurns) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  // The two runs differ only in their dwell time; each writes ten methods of one transition.
  std::string script;
  for (const char* dwell : {"11", "22"}) {
    std::string cmd = "VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=C timeout 60 " + shellQuoted(orvalisMrm);
    for (const auto& a : replaced(replaced(mrmArgs("Turn"), {"--dwell", dwell}), {"--max", "1"})) cmd += " " + shellQuoted(a);
    script += "(" + cmd + " >/dev/null || echo failed) & ";
  }
  script += "wait";
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const std::string out = home.file("both.txt");
    ASSERT_EQ(std::system((script + " >" + shellQuoted(out) + " 2>&1").c_str()), 0);
    // Nothing but, from the run that found the folder taken, that it waits for its turn.
    std::istringstream said(test::TempFolder::read(out).value_or("?"));
    for (std::string line; std::getline(said, line);)
      EXPECT_EQ(line, "orvalis-mrm: waiting: another run or edit is writing in " + methods.substr(0, methods.size() - 1) +
                          "; this one goes on when it ends");
    std::set<double> dwells;
    for (int j = 1; j <= 10; ++j) {
      const std::string name = methods + "Turn" + (j == 1 ? std::string() : " " + std::to_string(j)) + ".dam";
      std::ifstream in(name);
      ASSERT_TRUE(in) << name;
      const json doc = json::parse(in);
      for (const auto& range : msMethod(doc).at("periods").at(0).at("experiments").at(0).at("massRanges"))
        dwells.insert(range.at("dwellTime").get<double>());
    }
    EXPECT_EQ(dwells.size(), 1u) << "the methods on disk mix both runs";
  }
  // A run that finds the folder taken says once that it waits, then runs (the other here holds
  // the folder's lock for a second, as a run would).
  {
    std::string cmd = "VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=C timeout 60 " + shellQuoted(orvalisMrm);
    for (const auto& a : replaced(mrmArgs("Turn"), {"--max", "1"})) cmd += " " + shellQuoted(a);
    const std::string out = home.file("waited.txt");
    const std::string held = "flock -x " + shellQuoted(methods) + " sleep 1 & sleep 0.3; " + cmd + " >/dev/null 2>" +
                             shellQuoted(out) + "; status=$?; wait; exit $status";
    ASSERT_EQ(std::system(("sh -c " + shellQuoted(held)).c_str()), 0);
    const std::string said = test::TempFolder::read(out).value_or("?");
    const std::string waiting = "orvalis-mrm: waiting: another run or edit is writing in " +
                                methods.substr(0, methods.size() - 1) + "; this one goes on when it ends\n";
    const auto at = said.find(waiting);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(waiting, at + 1), std::string::npos) << said;
  }
  // Taking turns leaves nothing beside the user's methods: no lock file, no temporary.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(methods))
    if (entry.path().filename().string().front() == '.') left.push_back(entry.path().filename().string());
  EXPECT_THAT(left, ::testing::IsEmpty());
}

TEST_F(EndToEnd, ReadOnlyFolderKeepsEarlierMethods) {
  // Every step as an ordinary user, so that the folder's permissions hold; the data folder is that
  // user's own (one that others may write to is refused).
  for (const auto& p : {home.path(), methods}) {
    ::chmod(p.c_str(), 0755);
    if (::geteuid() == 0) (void)::chown(p.c_str(), 65534, 65534);
  }
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  std::string program = orvalisMrm;
  if (::geteuid() == 0) {
    std::string why;
    program = reachableByNobody(orvalisMrm, why);
    if (program.empty()) GTEST_SKIP() << why;
  }
  const Result first = run(program, mrmArgs("Run"), true);
  ASSERT_EQ(first.status, 0) << first.err;
  const auto before = test::TempFolder::read(methods + "Run.dam");
  ASSERT_TRUE(before);

  ::chmod(methods.c_str(), 0555);
  const Result second = run(program, replaced(replaced(mrmArgs("Run"), {"--dwell", "40"}), {"--max", "1"}), true);
  ::chmod(methods.c_str(), 0777);
  if (second.status == 0 && ::geteuid() == 0) GTEST_SKIP() << "could not run as an ordinary user";
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find(":GetAndProcess   "), std::string::npos) << second.err;
  EXPECT_EQ(test::TempFolder::read(methods + "Run.dam"), before);
  EXPECT_TRUE(std::filesystem::exists(methods + "Run 2.dam"));
  EXPECT_FALSE(std::filesystem::exists(methods + "Run 4.dam"));
}

TEST_F(EndToEnd, AFailedRunNamesTheMethodsItWrote) {
  newStarter("mrm.dam", {"--scan", "mrm", "--ce-limits", "5,130"});
  // One transition a method; the second fragment's CE is beyond the limits.
  const Result r = run(orvalisMrm, replaced(replaced(mrmArgs("Part"), {"--fragment", "100:20", "150:200"}), {"--max", "1"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(":GetAndProcess   Invalid CE value, min = 5.0, max = 130.0."), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "wrote " + methods + "Part.dam (1 transition)\n");
  EXPECT_TRUE(std::filesystem::exists(methods + "Part.dam"));
  EXPECT_FALSE(std::filesystem::exists(methods + "Part 2.dam"));
}

// A folder where a method, a list or the table goes is refused as the FIFO is, saying what it is,
// and stays a folder.
TEST_F(EndToEnd, AFolderWhereAFileGoesIsNamedAsOne) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  newStarter("ida.dam", {"--scan", "ida"});
  writeTransformations();
  struct Case {
    const char* name;
    std::string folder;
    std::vector<std::string> args;
    std::string says;
  };
  const std::string mrmFolder = methods + "Part 3.dam";
  const std::string tableFolder = home.file("tf");
  // The list of a run whose one method has its place free (Part.dam).
  auto listArgs = replaced(mrmArgs("Part"), {"--max", "300"});
  listArgs.front() = "transitions";
  listArgs.insert(listArgs.end(), {"--output", home.file("list"), "--format", "tsv"});
  const Case cases[] = {
      // A method's place is looked at by the launch, before anything is saved.
      {"the third MRM method", mrmFolder, replaced(mrmArgs("Part"), {"--max", "2"}),
       "The new method 3 of 5, " + mrmFolder + ", would take the place of a folder: move it away or choose another "
       "new method name.\n"},
      {"the IDA method", methods + "I.dam",
       {"generate", "--ida", "--parent", "300", "--starter", methods + "ida.dam", "--name", "I"},
       "The new method 1 of 1, " + methods + "I.dam, would take the place of a folder: move it away or choose another "
       "new method name.\n"},
      {"the transition list", home.file("list"), listArgs,
       "Path/File access error: " + home.file("list") + " is a folder, not a regular file\n"},
      {"the transformation table", tableFolder, {"transformations", "--file", tableFolder, "list"},
       "Path/File access error: " + tableFolder + " is a folder, not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directory(c.folder);
    const Result r = run(orvalisMrm, c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(c.folder));
  }
}

// A run killed while it placed its methods left a record of the renames beside them: the next
// program that saves into that folder, whatever it saves, places the rest first and says so once;
// a record that names anything but a temporary of a file of its folder is left, and said.
TEST_F(EndToEnd, TheNextSaveInAFolderCompletesARunCutShortAndSaysSo) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  const std::string folder = methods.substr(0, methods.size() - 1);
  struct CutShortCase {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::string secondTarget;  // the record's second target
    std::string said;
  };
  std::vector<std::string> listArgs = replaced(mrmArgs("Run"), {"--output", methods + "list.tsv"});
  listArgs.front() = "transitions";
  const std::string placed = "completed the placing of 2 methods that an earlier run, cut short, had begun in " + folder;
  const std::vector<CutShortCase> cases = {
      {"generate", orvalisMrm, mrmArgs("Run"), "Old 2.dam", "orvalis-mrm: " + placed + "\n"},
      {"transitions --output", orvalisMrm, listArgs, "Old 2.dam", "orvalis-mrm: " + placed + "\n"},
      {"velmora method new", velmora, {"method", "new", methods + "new.dam"}, "Old 2.dam", "velmora: " + placed + "\n"},
      {"a record naming another folder", orvalisMrm, mrmArgs("Run"), "../Old 2.dam",
       "orvalis-mrm: note: " + folder + "/.orv-commit.~RRRRRR, the record of an earlier run's placing of methods, is "
       "left as it is: it names \"../Old 2.dam\", which is no file of its folder; nothing was placed from it. Look at "
       "the methods in " + folder + ", then remove it.\n"},
  };
  for (const CutShortCase& c : cases) {
    SCOPED_TRACE(c.what);
    home.write("methods/Old.dam", "old 1");
    home.write("methods/Old 2.dam", "old 2");
    home.write("methods/.Old.dam.~AAAAAA", "new 1");
    home.write("methods/.Old 2.dam.~BBBBBB", "new 2");
    // As the killed run staged them: each temporary's inode, size and time, and its old file's.
    const auto files = [&](const std::string& temp, const std::string& target) {
      struct stat t {}, g {};
      const bool there = ::lstat((methods + target).c_str(), &g) == 0;
      EXPECT_EQ(::lstat((methods + temp).c_str(), &t), 0);
      const auto ns = [](const struct stat& st) {
        return std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
      };
      return temp + '\0' + target + '\0' + std::to_string(t.st_ino) + ' ' + std::to_string(t.st_size) + ' ' + ns(t) +
             ' ' + (there ? std::to_string(g.st_ino) + ' ' + std::to_string(g.st_size) + ' ' + ns(g) : "0 0 0") + '\0';
    };
    home.write("methods/.orv-commit.~RRRRRR", "orvalis commit record 2\n" + files(".Old.dam.~AAAAAA", "Old.dam") +
                                                  files(".Old 2.dam.~BBBBBB", c.secondTarget) + "end\n");
    const Result r = run(c.program, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // Said once, whatever else the run says (the table's notes).
    std::size_t times = 0;
    for (auto at = r.err.find(c.said); at != std::string::npos; at = r.err.find(c.said, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << r.err;
    const bool done = c.said.find(placed) != std::string::npos;
    EXPECT_EQ(r.err.find("completed the placing") != std::string::npos, done) << r.err;
    EXPECT_EQ(test::TempFolder::read(methods + "Old.dam"), done ? "new 1" : "old 1");
    EXPECT_EQ(test::TempFolder::read(methods + "Old 2.dam"), done ? "new 2" : "old 2");
    EXPECT_EQ(std::filesystem::exists(methods + ".orv-commit.~RRRRRR"), !done);
    for (const char* left : {".orv-commit.~RRRRRR", ".Old.dam.~AAAAAA", ".Old 2.dam.~BBBBBB"})
      std::filesystem::remove(methods + left);
  }
}

}  // namespace e2e
