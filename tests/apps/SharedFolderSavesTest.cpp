// End to end: saves into folders that other users share with the user (a sticky folder as /tmp),
// and saves that meet other writers, other users' runs and failing writes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/Programs.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test::shellQuoted;

constexpr int kNobody = 65534;
constexpr int kStranger = 65533;  // owns the file a planted link points to
const std::string kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
// LeakSanitizer stops a program traced by ptrace: a sanitized program under strace checks no leaks.
const std::string kStrace = "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -o /dev/null ";

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SharedFolderSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string bin = test::buildDir() + "/bin";
    velmora = bin + "/velmora";
    orvalisMrm = bin + "/orvalis-mrm";
    if (::geteuid() != 0) GTEST_SKIP() << "planting files as another user needs root";
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is not installed";
    if (!fs::exists(velmora)) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
    // Others may enter the test's folder; the shared folder is open to all, as /tmp.
    ::chmod(home.path().c_str(), 0755);
    shared = home.path() + "/shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    if (std::system((kAsNobody + "test -w " + shellQuoted(shared)).c_str()) != 0)
      GTEST_SKIP() << "the user nobody cannot reach " << shared;
  }

  test::ShellResult run(const std::string& program, const std::vector<std::string>& args, const std::string& prefix = "",
                        const std::string& dataFolder = "") {
    std::string cmd = "VELMORA_HOME=" + shellQuoted(dataFolder.empty() ? home.path() : dataFolder) + " LC_ALL=C " +
                      prefix + shellQuoted(program);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    return test::runShell(cmd, home.path());
  }

  /// A file of another user than root and nobody, for a link to point at.
  std::string strangersFile(const std::string& name) {
    const std::string path = home.path() + "/" + name;
    std::ofstream(path) << "the stranger's own text\n";
    EXPECT_EQ(::chown(path.c_str(), kStranger, kStranger), 0);
    return path;
  }

  /// `link` made by the user nobody, pointing at `target`.
  void plantAsNobody(const std::string& link, const std::string& target) {
    ASSERT_EQ(std::system((kAsNobody + "ln -s " + shellQuoted(target) + " " + shellQuoted(link)).c_str()), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, static_cast<uid_t>(kNobody));
  }

  std::vector<std::string> generateArgs(const std::string& starter, const std::string& name,
                                        const std::string& dwell = "15", const std::string& max = "4") {
    return {"generate", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20", "--starter", starter,
            "--name", name, "--dwell", dwell, "--max", max};
  }

  // Shared with the test of injected errors, which needs no root.
 public:
  /// A transformation table of `rows` rows in use in `dataFolder`: with --max 1, a run of about
  /// two methods a row.
  static void writeTable(const std::string& dataFolder, int rows) {
    std::ofstream out(dataFolder + "/OrvalisMRM Transformations.txt", std::ios::binary);
    out << "      \tUse ?\tGain/Loss\t      Formula         \tMass Offset\t Name\r\n";
    for (int i = 1; i <= rows; ++i) out << i << "\t1\t1\tO\t" << 1 + i / 2 << (i % 2 ? ".5" : ".0") << "\tt" << i << "\r\n";
  }

  /// The bytes of every method named `stem`* in `folder`, by name.
  static std::map<std::string, std::string> methodsIn(const std::string& folder, const std::string& stem) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(stem)) found[name] = bytesOf(entry.path().string());
    }
    return found;
  }

  /// Whether `program` runs under strace with a fault injected here (ptrace may be closed).
  static bool straceWorks() {
    return std::system("strace -f -qq -o /dev/null -e trace=write -e inject=write:error=ENOSPC:when=9999 true "
                       ">/dev/null 2>&1") == 0;
  }

 protected:
  test::TempFolder home;
  std::string shared, velmora, orvalisMrm;
};

// Every kind of file the programs write, reached through a link that the user nobody planted in
// the shared folder: refused naming the link, and the file it points at is as it was. The same
// save through root's own link to root's own file goes through, as before.
TEST_F(SharedFolderSaves, APlantedLinkIsNeverFollowed) {
  const std::string starter = shared + "/Starter.dam";
  ASSERT_EQ(run(velmora, {"method", "new", starter, "--scan", "mrm"}).status, 0);
  struct Case {
    const char* what;
    std::string link;
    std::function<test::ShellResult()> save;
  };
  const std::vector<Case> cases = {
      {"a generated method", shared + "/Gen.dam", [&] { return run(orvalisMrm, generateArgs(starter, "Gen")); }},
      {"a table named by --file", shared + "/table.txt",
       [&] { return run(orvalisMrm, {"transformations", "--file", shared + "/table.txt", "add", "1", "O", "oxidation"}); }},
      {"a transition list", shared + "/list.tsv",
       [&] { return run(orvalisMrm, {"transitions", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20",
                                     "--starter", starter, "--output", shared + "/list.tsv"}); }},
      {"a starter replaced by force", shared + "/New.dam",
       [&] { return run(velmora, {"method", "new", shared + "/New.dam", "--force"}); }},
      {"a map", shared + "/map.svg",
       [&] { return run(velmora, {"method", "show", starter, "--plot", shared + "/map.svg"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string victim = strangersFile(fs::path(c.link).filename().string() + ".victim");
    const std::string before = bytesOf(victim);
    plantAsNobody(c.link, victim);
    const test::ShellResult r = c.save();
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.err.find(c.link + " is a symbolic link that another user made"), std::string::npos) << r.err;
    EXPECT_EQ(bytesOf(victim), before);
    EXPECT_TRUE(fs::is_symlink(c.link));

    // Root's own link to root's own file: followed, the link stays.
    fs::remove(c.link);
    const std::string own = home.path() + "/own-" + fs::path(c.link).filename().string();
    std::ofstream(own) << "old\n";
    fs::create_symlink(own, c.link);
    const test::ShellResult mine = c.save();
    EXPECT_EQ(mine.status, 0) << mine.err;
    EXPECT_NE(bytesOf(own), "old\n");
    EXPECT_TRUE(fs::is_symlink(c.link));
    fs::remove(c.link);
  }
}

// A link of the user's own in the shared folder still never leads to another user's file: the
// link's target could have been swapped by whoever may write there.
TEST_F(SharedFolderSaves, OwnLinkToAnotherUsersFileIsRefused) {
  const std::string victim = strangersFile("list.victim");
  const std::string link = shared + "/table.txt";
  fs::create_symlink(victim, link);
  const test::ShellResult r =
      run(orvalisMrm, {"transformations", "--file", link, "add", "1", "O", "oxidation"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(link + " is a symbolic link to another user's file"), std::string::npos) << r.err;
  EXPECT_EQ(bytesOf(victim), "the stranger's own text\n");
}

// A write that fails (disk full) or a rename that fails (an input/output error) at points all
// through a run of 51 methods over an earlier run's: the run's methods end all old or all new,
// and all new only when it said it succeeded.
TEST(SavesUnderInjectedErrors, ARunIsAllOldOrAllNew) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own writes would take the injected errors";
#endif
  if (!SharedFolderSaves::straceWorks()) GTEST_SKIP() << "strace cannot trace here (ptrace is closed)";
  const std::string bin = test::buildDir() + "/bin";
  if (!fs::exists(bin + "/velmora")) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
  test::TempFolder home;
  const std::string methods = home.path() + "/methods";
  fs::create_directory(methods);
  SharedFolderSaves::writeTable(home.path(), 25);
  auto run = [&](const std::string& prefix, const std::string& program, const std::vector<std::string>& args) {
    std::string cmd = "VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=C " + prefix + shellQuoted(program);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    return test::runShell(cmd, home.path());
  };
  ASSERT_EQ(run("", bin + "/velmora", {"method", "new", methods + "/s.dam", "--scan", "mrm"}).status, 0);
  auto generate = [&](const std::string& prefix, const std::string& dwell) {
    return run(prefix, bin + "/orvalis-mrm",
               {"generate", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20", "--starter",
                methods + "/s.dam", "--name", "Gen", "--dwell", dwell, "--max", "1"});
  };
  ASSERT_EQ(generate("", "20").status, 0);
  const auto fresh = SharedFolderSaves::methodsIn(methods, "Gen");
  ASSERT_EQ(generate("", "10").status, 0);
  const auto old = SharedFolderSaves::methodsIn(methods, "Gen");
  ASSERT_EQ(old.size(), 51u);
  ASSERT_NE(old, fresh);

  const std::vector<std::string> faults = {
      "write:error=ENOSPC:when=1", "write:error=ENOSPC:when=9", "write:error=ENOSPC:when=40",
      "write:error=ENOSPC:when=80", "renameat2:error=EIO:when=1", "renameat2:error=EIO:when=2",
      "renameat2:error=EIO:when=26", "renameat2:error=EIO:when=51", "rename:error=EIO:when=1"};
  int failed = 0;
  for (const std::string& fault : faults) {
    SCOPED_TRACE(fault);
    for (const auto& [name, bytes] : old) std::ofstream(methods + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    const std::string syscall = fault.substr(0, fault.find(':'));
    const test::ShellResult r =
        generate(kStrace + "-e trace=" + syscall + " -e inject=" + fault + " ", "20");
    const auto now = SharedFolderSaves::methodsIn(methods, "Gen");
    EXPECT_TRUE(now == fresh || now == old) << "exit " << r.status << ": " << r.err;
    if (r.status == 0) {
      EXPECT_TRUE(now == fresh) << r.err;
    }
    failed += r.status != 0 ? 1 : 0;
    for (const auto& entry : fs::directory_iterator(methods))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
  EXPECT_GT(failed, 0);  // the faults landed
}

// User nobody's run is killed at its 20th rename in a shared folder; root then writes a whole set
// of the same methods. Nobody's next save there must not complete the killed run over root's:
// its record is dropped, said, and root's methods stay as root wrote them.
TEST_F(SharedFolderSaves, AKilledRunIsNotCompletedOverAnotherUsersNewerRun) {
  if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here (ptrace is closed)";
  // A build inside a folder closed to others (a clone in `mktemp -d`) runs for its owner alone.
  if (std::system((kAsNobody + shellQuoted(orvalisMrm) + " --version >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "the user nobody cannot run " << orvalisMrm << ": a folder above it is closed to others";
  const std::string nobodysHome = home.path() + "/nobody";
  fs::create_directory(nobodysHome);
  ASSERT_EQ(::chown(nobodysHome.c_str(), kNobody, kNobody), 0);
  ::chmod(nobodysHome.c_str(), 0700);
  writeTable(nobodysHome, 25);
  writeTable(home.path(), 25);
  const std::string starter = shared + "/s.dam";
  ASSERT_EQ(run(velmora, {"method", "new", starter, "--scan", "mrm"}).status, 0);
  auto asNobody = [&](const std::string& prefix, const std::string& program, const std::vector<std::string>& args) {
    return run(program, args, kAsNobody + prefix, nobodysHome);
  };
  const test::ShellResult first = asNobody("", orvalisMrm, generateArgs(starter, "Gen", "10", "1"));
  ASSERT_EQ(first.status, 0) << first.err;
  const test::ShellResult killed =
      asNobody(kStrace + "-e trace=renameat2 -e inject=renameat2:signal=KILL:when=20 ", orvalisMrm,
               generateArgs(starter, "Gen", "20", "1"));
  ASSERT_NE(killed.status, 0);
  const test::ShellResult rootsRun = run(orvalisMrm, generateArgs(starter, "Gen", "30", "1"));
  ASSERT_EQ(rootsRun.status, 0) << rootsRun.err;
  const auto roots = methodsIn(shared, "Gen");
  ASSERT_EQ(roots.size(), 51u);

  const test::ShellResult next = asNobody("", velmora, {"method", "new", shared + "/other.dam"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("is dropped: "), std::string::npos) << next.err;
  EXPECT_EQ(next.err.find("completed the placing"), std::string::npos) << next.err;
  EXPECT_TRUE(methodsIn(shared, "Gen") == roots);
}

/// A data folder with a starter and a table of 25 rows in use, for the programs run as the user.
class Saves : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(bin + "/velmora")) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
    fs::create_directory(methods);
    SharedFolderSaves::writeTable(home.path(), 25);
    ASSERT_EQ(run("velmora method new " + shellQuoted(starter) + " --scan mrm").status, 0);
  }
  test::ShellResult run(const std::string& command) {
    return test::runShell("VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=C " + bin + "/" + command, home.path());
  }
  std::string generate(const std::string& dwell, const std::string& max = "1") {
    return "orvalis-mrm generate --mrm --internal --parent 300 --fragment 100:20 --starter " + shellQuoted(starter) +
           " --name Gen --dwell " + dwell + " --max " + max;
  }
  std::string table() const { return home.path() + "/OrvalisMRM Transformations.txt"; }

  test::TempFolder home;
  const std::string bin = test::buildDir() + "/bin";
  const std::string methods = home.path() + "/methods";
  const std::string starter = methods + "/s.dam";
};

// Runs at once into one folder: the settings a run saves are those of the run whose methods are
// written last, never another's, since a run saves them in its turn.
TEST_F(Saves, ConcurrentRunsLeaveTheSettingsOfTheLastRunsMethods) {
  constexpr int kRuns = 8, kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    std::string script;
    for (int i = 0; i < kRuns; ++i)
      script += "(VELMORA_HOME=" + shellQuoted(home.path()) + " " + bin + "/" + generate(std::to_string(11 + i), "60") +
                " >/dev/null 2>&1 || echo failed) & ";
    const test::ShellResult r = test::runShell(script + "wait", home.path());
    ASSERT_EQ(r.out, "");
    const std::string settings = bytesOf(home.path() + "/OrvalisMRM Settings.txt");
    const auto at = settings.find("Dwell Time:\t");
    ASSERT_NE(at, std::string::npos) << settings;
    const std::string dwell = settings.substr(at + 12, settings.find('\r', at) - at - 12);
    const std::string method = bytesOf(methods + "/Gen.dam");
    EXPECT_NE(method.find("\"dwellTime\":" + dwell + ".0"), std::string::npos) << "round " << round << ": settings say " << dwell;
  }
}

// A command whose output only tells what it saved succeeds when that output cannot be written:
// a script that retried would add the row again. A command whose output is its product fails.
TEST_F(Saves, AFailedReportOfASaveIsSaidAndTheCommandSucceeds) {
  const test::ShellResult add = run("orvalis-mrm transformations add 1 O once > /dev/full");
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.err, "orvalis-mrm: standard output could not be written: what it tells of the saves is cut short, but "
                     "everything was saved\norvalis-mrm: No space left on device\n");
  const std::string after = bytesOf(table());
  EXPECT_TRUE(after.ends_with("\r\n26\t0\t1\tO\t15.995\tonce\r\n")) << after;
  EXPECT_EQ(after.find("\tonce\r\n"), after.rfind("\tonce\r\n"));  // saved once
  const test::ShellResult gen = run(generate("10") + " > /dev/full");
  EXPECT_EQ(gen.status, 0) << gen.err;
  EXPECT_TRUE(fs::exists(methods + "/Gen.dam"));
  EXPECT_EQ(run("orvalis-mrm transformations list > /dev/full").status, 1);
}

// Faults of the table and of the options that named no row, or were taken for none: each is
// refused with what it is, and nothing is written.
TEST_F(Saves, TableFaultsAndEmptyNamesAreRefusedAndSaySo) {
  struct Case {
    const char* what;
    std::string tableText;  // "" : a folder in the table's place
    std::string command;
    int status;
    std::string said;
  };
  const std::string title = "      \tUse ?\tGain/Loss\t      Formula         \tMass Offset\t Name\r\n";
  const std::vector<Case> cases = {
      {"an offset beyond a double", title + "1\t1\t1\tO\t15.995\tox\r\n2\t1\t1\tO\t1e999\tbig\r\n", generate("10"), 1,
       "Overflow: row 2 of " + table() + ", mass offset \"1e999\""},
      {"a folder in the table's place", "", generate("10"), 1, table() + " is a folder, not a regular file"},
      {"an empty --file", title, "orvalis-mrm transformations --file '' add 1 O x", 2,
       "--file: a transformation table file, not \"\""},
      {"an empty --plot", title, "velmora method show " + shellQuoted(starter) + " --plot ''", 2,
       "--plot: a file to write, not \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(table());
    if (c.tableText.empty()) fs::create_directory(table());
    else std::ofstream(table(), std::ios::binary) << c.tableText;
    fs::remove(methods + "/Gen.dam");
    const test::ShellResult r = run(c.command);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(methods + "/Gen.dam"));
    if (!c.tableText.empty()) {
      EXPECT_EQ(bytesOf(table()), c.tableText);
    }
  }
}

}  // namespace
