// orvalis-mrm transformations: the editor's rules from the command line.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "EditorFixture.h"

namespace test {
namespace {

struct CliRun {
  int status = -1;
  std::string out;  ///< standard output and standard error together
};

class TransformationsCli : public EditorTest {
 protected:
  CliRun cli(const std::string& args) const {
    std::string command = "VELMORA_HOME='" + home.path() + "' '" + binaryDir() +
                          "/bin/orvalis-mrm' transformations " + args + " 2>&1";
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
};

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
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{"add 1 Xx unknown", "The formula Xx is not a valid formula."},
                                         {"add abc O letters", "  The entry must be a number."},
                                         {"use 5", "there is no row 5"}}) {
    CliRun r = cli(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(fileBytes(), before) << c.args;
  }
  EXPECT_EQ(cli("add-preset phase3").status, 2);
}

}  // namespace
}  // namespace test
