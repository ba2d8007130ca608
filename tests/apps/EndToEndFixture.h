#pragma once
// The fixture of the end-to-end tests of orvalis-mrm: starters made by velmora, methods written by
// orvalis-mrm, read back by velmora, each test in a home folder of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/Programs.h"
#include "support/SvgDocument.h"
#include "support/TempFolder.h"

namespace e2e {

using nlohmann::json;

inline const std::string kReplaces = "The new method would replace the starter method. Please choose another new method name.";

using Result = test::ShellResult;

using test::shellQuoted;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string bin = test::buildDir() + "/bin";
    velmora = bin + "/velmora";
    orvalisMrm = bin + "/orvalis-mrm";
    if (!std::filesystem::exists(velmora)) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
    ASSERT_TRUE(std::filesystem::exists(orvalisMrm));
    methods = home.path() + "/methods/";
    std::filesystem::create_directories(methods);
  }

  /// Runs a program with VELMORA_HOME set to the test's folder, in the locale given; as the user
  /// "nobody" when asked and running as root (root could write into a read-only folder).
  Result run(const std::string& program, const std::vector<std::string>& args, bool unprivileged = false,
             const std::string& locale = "C") {
    std::string cmd = "VELMORA_HOME=" + shellQuoted(home.path()) + " LC_ALL=" + shellQuoted(locale) + " ";
    if (unprivileged && ::geteuid() == 0) cmd += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    cmd += shellQuoted(program);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    return test::runShell(cmd, home.path());
  }

  /// `program` where the user "nobody" can run it: the build folder may lie in a folder only
  /// its owner can enter (a clone under /root or mktemp -d), so the program and the build's
  /// libraries are copied into the test's folder, keeping the bin/ and lib/ beside each other
  /// that its RUNPATH expects. Empty, with the reason in `why`, when nobody cannot run it there.
  std::string reachableByNobody(const std::string& program, std::string& why) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::path(home.path()) / "nobody";
    std::error_code ec;
    fs::create_directories(copy / "bin", ec);
    fs::create_directories(copy / "lib", ec);
    for (const auto& entry : fs::directory_iterator(test::buildDir() + "/lib", ec))
      if (entry.is_regular_file() && entry.path().extension() == ".so")
        fs::copy_file(entry.path(), copy / "lib" / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    const fs::path target = copy / "bin" / fs::path(program).filename();
    fs::copy_file(program, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      why = "cannot copy " + program + ": " + ec.message();
      return {};
    }
    for (const auto& p : {copy, copy / "bin", copy / "lib"}) ::chmod(p.c_str(), 0755);
    const std::string check = "setpriv --reuid=65534 --regid=65534 --clear-groups " + shellQuoted(target.string()) +
                              " --version >/dev/null 2>&1";
    if (std::system(check.c_str()) != 0) {
      why = "the user nobody cannot run programs in " + copy.string() + " (a folder on its path is closed to others)";
      return {};
    }
    return target.string();
  }

  json show(const std::string& path) {
    const Result r = run(velmora, {"method", "show", path, "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
  }
  static const json& msMethod(const json& method) {
    for (const auto& d : method.at("deviceMethods"))
      if (d.at("kind") == 0) return d;
    throw std::runtime_error("no MS device method");
  }

  void newStarter(const std::string& name, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"method", "new", methods + name};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = run(velmora, args);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  void writeTransformations() {
    // Oxidation and glucuronidation used, methylation not, 16.031 repeats "16.0" and is dropped.
    std::ofstream out(home.file("OrvalisMRM Transformations.txt"), std::ios::binary);
    out << "      \tUse ?\tGain/Loss\t      Formula         \tMass Offset\t Name\r\n"
        << "1\t1\t1\tO\t15.995\tOxidation\r\n"
        << "2\t0\t1\tCH2\t14.016\tMethylation\r\n"
        << "3\t1\t1\tC6H8O6\t176.032\tGlucuronidation\r\n"
        << "4\t1\t1\tCH4\t16.031\tMethane\r\n";
  }

  /// What a run with writeTransformations' table says of the row it leaves out.
  const std::string kMethaneNote = "orvalis-mrm: note: row 4 \"Methane\" (16.031) is left out: at one decimal its "
                                   "offset is that of row 1 \"Oxidation\" (15.995), whose transitions the run keeps\n";

  std::vector<std::string> mrmArgs(const std::string& name) {
    return {"generate", "--mrm", "--internal", "--parent", "300", "--fragment", "100:20", "--fragment", "150:35",
            "--starter", methods + "mrm.dam", "--name", name, "--dwell", "15", "--max", "4"};
  }

  /// `args` with every occurrence of the option change.front() (and its value) dropped and
  /// change (the option with its new values, one occurrence each) appended.
  static std::vector<std::string> replaced(const std::vector<std::string>& args, const std::vector<std::string>& change) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == change.front() && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        ++i;
        continue;
      }
      out.push_back(args[i]);
    }
    if (change.size() == 1) {
      out.push_back(change.front());
    } else {
      for (std::size_t i = 1; i < change.size(); ++i) {
        out.push_back(change.front());
        out.push_back(change[i]);
      }
    }
    return out;
  }

  test::TempFolder home;
  std::string velmora, orvalisMrm, methods;
};

}  // namespace e2e
