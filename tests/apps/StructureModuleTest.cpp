// orvalis-mrm loads RDKit (through the structure module) only for the commands that read a
// structure, and without the module the other commands still run.

#include <gtest/gtest.h>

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

}  // namespace
