// orvalis-mrm loads RDKit (through the structure module) only for the commands that read a
// structure, and without the module the other commands still run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Programs.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test::shellQuoted;

const std::string kStructure = "--smiles 'CC(=O)Nc1ccc(O)cc1'";

test::ShellResult run(const std::string& program, const std::string& args, const test::TempFolder& home,
                      const std::string& env = {}) {
  return test::runShell(env + " VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=C " + shellQuoted(program) + " " +
                            args,
                        home.path());
}

TEST(StructureModule, OnlyTheCommandsThatReadAStructureLoadRDKit) {
  test::TempFolder home;
  const std::string program = test::buildDir() + "/bin/orvalis-mrm";
  const std::string table = shellQuoted(home.file("table.txt"));
  struct Case {
    std::string args;
    int status;
    bool loadsRDKit;
  };
  const std::vector<Case> cases = {
      {"--version", 0, false},
      {"transformations --file " + table + " add 1 O Oxidation --use", 0, false},
      {"generate --dry-run", 1, false},  // stops at the missing starter, after the whole start
      {"transformations suggest " + kStructure + " --file " + table, 0, true},
      {"generate --dry-run " + kStructure, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The dynamic loader names each library it opens on standard error.
    const auto r = run(program, c.args, home, "LD_DEBUG=files");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.find("libRDKit") != std::string::npos, c.loadsRDKit);
    EXPECT_EQ(r.err.find("liborv_structure") != std::string::npos, c.loadsRDKit);
  }
}

// A copy of the program with its platform library and no structure module beside it.
TEST(StructureModule, WithoutTheModuleOnlyTheStructureCommandsFailAndSaySo) {
  test::TempFolder home, tree;
  fs::create_directories(tree.file("bin"));
  fs::create_directories(tree.file("lib"));
  const std::string program = tree.file("bin/orvalis-mrm");
  fs::copy_file(test::buildDir() + "/bin/orvalis-mrm", program);
  fs::create_symlink(test::buildDir() + "/lib/liborv_platform.so", tree.file("lib/liborv_platform.so"));
  const std::string table = home.file("table.txt");

  const auto version = run(program, "--version", home);
  EXPECT_EQ(version.status, 0) << version.err;
  const auto add = run(program, "transformations --file " + shellQuoted(table) + " add 1 O Oxidation --use", home);
  EXPECT_EQ(add.status, 0) << add.err;
  const auto before = test::TempFolder::read(table);

  const std::string missing = "orvalis-mrm: reading a structure (--smiles, --molfile) needs the structure module "
                              "liborv_structure.so, which is not installed (looked for " +
                              tree.file("lib/orvalis-mrm/liborv_structure.so") + " and " +
                              tree.file("lib/liborv_structure.so") + ")\n";
  for (const std::string& args : {"transformations suggest " + kStructure + " --file " + shellQuoted(table),
                                 "generate " + kStructure + " --name Drug"}) {
    SCOPED_TRACE(args);
    const auto r = run(program, args, home);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, missing);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(test::TempFolder::read(table), before);
  EXPECT_FALSE(fs::exists(home.file("methods/Drug.dam")));
}

// A molfile of a few hundred bytes that declares a collection of a hundred million atoms once took
// 1.6 GB and seconds: under a memory limit far below that it is refused at once, by its count.
TEST(StructureModule, AMolfileBombIsRefusedByItsCountsUnderAMemoryLimit) {
  if (std::system("command -v prlimit >/dev/null 2>&1") != 0) GTEST_SKIP() << "prlimit is not installed";
  test::TempFolder home;
  const std::string program = test::buildDir() + "/bin/orvalis-mrm";
  const std::string bomb = home.write(
      "bomb.mol",
      "x\n  test\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
      "M  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\nM  V30 BEGIN COLLECTION\n"
      "M  V30 MDLV30/STEABS ATOMS=(100000000 1)\nM  V30 END COLLECTION\nM  V30 END CTAB\nM  END\n");
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves terabytes of address space for its shadow: no limit of the
  // address space lets a sanitized program start, so there only the CPU is limited.
  const std::string limit = "prlimit --cpu=20 env ";
#else
  const std::string limit = "prlimit --as=600000000 --cpu=20 env ";
#endif
  const std::string table = shellQuoted(home.file("table.txt"));
  // The limit leaves room for an ordinary structure.
  const auto fine = run(program, "transformations suggest " + kStructure + " --file " + table, home, limit);
  ASSERT_EQ(fine.status, 0) << fine.err;
  const auto before = test::TempFolder::read(home.file("table.txt"));
  const auto r = run(program, "transformations suggest --molfile " + shellQuoted(bomb) + " --file " + table, home, limit);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "orvalis-mrm: the molfile could not be read: its ATOMS list declares 100000000 entries, more than "
                   "a structure of at most 1000 atoms may have\n");
  EXPECT_EQ(test::TempFolder::read(home.file("table.txt")), before);
}

}  // namespace
