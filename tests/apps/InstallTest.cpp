// The installed programs: cmake --install into a fresh prefix, then run from there, far from the
// build folder; and the desktop entry as desktop-file-validate reads it.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/Programs.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test::shellQuoted;

fs::path findFile(const fs::path& root, const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename() == name) return entry.path();
  return {};
}

// The entries of a binary's RUNPATH that the loader would read relative to the current folder:
// empty ones and those that start neither at the root nor at $ORIGIN.
std::string entriesFromTheCurrentFolder(const fs::path& binary, const std::string& folder) {
  const auto r = test::runShell("readelf -d " + shellQuoted(binary.string()) +
                                    " | sed -n 's/.*(RUNPATH) *Library runpath: \\[\\(.*\\)\\]$/\\1/p'",
                                folder);
  std::string path = r.out;
  if (!path.empty() && path.back() == '\n') path.pop_back();
  std::string found;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string entry = path.substr(start, end - start);
    if (entry.empty() || (entry[0] != '/' && entry.rfind("$ORIGIN", 0) != 0)) found += "[" + entry + "]";
    start = end + 1;
  }
  return r.status == 0 && !r.out.empty() ? found : "no RUNPATH read: " + r.err;
}

TEST(Installed, ProgramsRunFromThePrefixAndRegisterTheirPlugin) {
  if (!fs::exists(test::buildDir() + "/bin/velmora")) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
  test::TempFolder prefix, home;
  const auto install = test::runShell(shellQuoted(ORV_TEST_CMAKE) + " --install " + shellQuoted(test::buildDir()) +
                                          " --prefix " + shellQuoted(prefix.path()),
                                      home.path());
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const fs::path root = prefix.path();
  for (const char* file : {"bin/velmora", "bin/orvalis-mrm", "share/applications/velmora.desktop",
                           "share/icons/hicolor/scalable/apps/velmora.svg", "share/doc/orvalis-mrm/README.md",
                           "share/doc/orvalis-mrm/copyright", "share/doc/orvalis-mrm/examples/mrm-starter.dam"})
    EXPECT_TRUE(fs::exists(root / file)) << file;
  // Every file the installed README links lies where the link points.
  const fs::path docs = root / "share/doc/orvalis-mrm";
  const std::string readme = test::TempFolder::read((docs / "README.md").string()).value_or("");
  const std::regex link(R"(\]\(([^)#:]+)\))");
  int links = 0;
  for (std::sregex_iterator it(readme.begin(), readme.end(), link), end; it != end; ++it, ++links)
    EXPECT_TRUE(fs::is_regular_file(docs / (*it)[1].str())) << (*it)[1];
  EXPECT_GE(links, 4);
  // The desktop entry's icon is one the installed theme folder holds.
  const std::string entry = test::TempFolder::read((root / "share/applications/velmora.desktop").string()).value_or("");
  std::smatch icon;
  ASSERT_TRUE(std::regex_search(entry, icon, std::regex("\nIcon=([^\n]+)\n"))) << entry;
  EXPECT_TRUE(fs::exists(root / "share/icons/hicolor/scalable/apps" / (icon[1].str() + ".svg"))) << icon[1];
  EXPECT_EQ(fs::status(docs / "examples/diclofenac/run.sh").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  const fs::path plugin = findFile(root, "libMakeOrvalisMethods.so");
  ASSERT_FALSE(plugin.empty());
  // No program or library, built or installed, looks for its libraries in the folder it is run from.
  if (test::runShell("command -v readelf", home.path()).status == 0) {
    for (const fs::path& binary :
         {root / "bin/velmora", root / "bin/orvalis-mrm", plugin, plugin.parent_path() / "liborv_platform.so",
          plugin.parent_path() / "liborv_structure.so", plugin.parent_path() / "liborv_mzdata.so",
          fs::path(test::buildDir()) / "bin/velmora",
          fs::path(test::buildDir()) / "bin/orvalis-mrm", fs::path(test::buildDir()) / "lib/libMakeOrvalisMethods.so"})
      EXPECT_EQ(entriesFromTheCurrentFolder(binary, home.path()), "") << binary;
  }
  EXPECT_EQ(plugin.parent_path().filename(), "orvalis-mrm");  // the private folder, beside its platform library
  EXPECT_TRUE(fs::exists(plugin.parent_path() / "liborv_platform.so"));
  EXPECT_TRUE(fs::exists(plugin.parent_path() / "liborv_structure.so"));  // loaded by the structure commands
  EXPECT_TRUE(fs::exists(plugin.parent_path() / "liborv_mzdata.so"));     // loaded for mzML and mzXML

  const auto run = [&](const std::string& program, const std::string& args) {
    return test::runShell("VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=C QT_QPA_PLATFORM=offscreen " +
                              shellQuoted((root / "bin" / program).string()) + " " + args,
                          home.path());
  };
  const auto mass = run("velmora", "mass C6H12O6");
  EXPECT_EQ(mass.status, 0) << mass.err;
  EXPECT_EQ(mass.out, "C6H12O6\t180.063388\n");
  // The first start registers the installed plug-in, so that the script runs at once.
  const auto batch = run("velmora", "run OrvalisMRM.ProcessClass --call BatchEnd");
  EXPECT_EQ(batch.status, 0) << batch.err;
  const std::string listed = "OrvalisMRM.ProcessClass\tBuild IDA/MRM  Methods for Bio-Transformations\t" +
                             fs::canonical(plugin).string() + "\n";
  EXPECT_EQ(run("velmora", "scripts").out, listed);
  // `init` is a first start too: in a new data folder it registers the installed plug-in.
  test::TempFolder fresh;
  const auto initFresh = test::runShell("VELMORA_HOME=" + shellQuoted(fresh.path()) + " " +
                                            shellQuoted((root / "bin/velmora").string()) + " init >/dev/null && " +
                                            "VELMORA_HOME=" + shellQuoted(fresh.path()) + " " +
                                            shellQuoted((root / "bin/velmora").string()) + " scripts",
                                        fresh.path());
  EXPECT_EQ(initFresh.status, 0) << initFresh.err;
  EXPECT_EQ(initFresh.out, listed);
  EXPECT_EQ(run("velmora", "unregister").out, "Unregistered " + fs::canonical(plugin).string() + "\n");
  EXPECT_EQ(run("velmora", "scripts").out, "");
  EXPECT_EQ(run("velmora", "register").out, "Registered " + fs::canonical(plugin).string() + "\n");
  EXPECT_EQ(run("velmora", "scripts").out, listed);
  // The first start left the example preferences: the command line checks them.
  const auto dry = run("orvalis-mrm", "generate --dry-run");
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("would write "), std::string::npos) << dry.out;
  const auto suggest = run("orvalis-mrm", "transformations suggest --smiles 'CC(=O)Nc1ccc(O)cc1' --file " +
                                                    shellQuoted(home.file("table.txt")));
  EXPECT_EQ(suggest.status, 0) << suggest.err;
  EXPECT_NE(suggest.out.find("added row 2: glucuronidation (phenol) (1 site) (176.032)\n"), std::string::npos)
      << suggest.out;
  // The mzML module, from the installed folder.
  const auto fragments =
      run("orvalis-mrm", "fragments --top 2 --spectrum " + shellQuoted(test::sourceDir() + "/tests/spectra/data/EA018303.mzML"));
  EXPECT_EQ(fragments.status, 0) << fragments.err;
  EXPECT_EQ(fragments.out, "156.0768\n156.0114\n");
}

TEST(Installed, DesktopEntryIsValid) {
  test::TempFolder scratch;
  if (test::runShell("command -v desktop-file-validate", scratch.path()).status != 0)
    GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
  const auto r = test::runShell(
      "desktop-file-validate " + shellQuoted(test::sourceDir() + "/src/apps/velmora/velmora.desktop"), scratch.path());
  EXPECT_EQ(r.status, 0);
  // Warnings and hints count too: a clean entry prints nothing.
  EXPECT_EQ(r.out + r.err, "");
}

}  // namespace
