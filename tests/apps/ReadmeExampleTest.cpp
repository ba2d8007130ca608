// The README's complete example, read from README.md itself (its first fenced block that opens
// with a "$ " line) and run in a shell as a user would type it in the clone: every "$ " line is
// a command, the lines under it what it prints ("..." stands for lines left out). Its demo
// folder, made by mktemp, lies in the test's own; the folder the README shows stands for it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Programs.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test::shellQuoted;

constexpr const char* kPrompt = "$ ";
constexpr const char* kLeftOut = "...";
constexpr const char* kDemoFolder = "/tmp/tmp.0rvDem";  // as the README shows the folder
constexpr const char* kDemoVariable = "demo";            // the shell variable that holds it
constexpr const char* kStepMark = "\x1eREADME-STEP";

struct Step {
  std::string command;
  std::vector<std::string> expected;
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

/// The steps of the first fenced block of the README that opens with a "$ " line.
std::vector<Step> exampleSteps(const std::string& readme) {
  std::vector<Step> steps;
  bool inBlock = false, example = false, continued = false;
  for (const std::string& line : splitLines(readme)) {
    if (line.rfind("```", 0) == 0) {
      if (example) break;  // the end of the example
      inBlock = !inBlock;
      example = continued = false;
      continue;
    }
    if (!inBlock) continue;
    bool command = true;
    if (continued) {
      steps.back().command += "\n" + line;  // the line before ended with a backslash
    } else if (line.rfind(kPrompt, 0) == 0) {
      example = true;
      steps.push_back({line.substr(std::string(kPrompt).size()), {}});
    } else {
      command = false;
      if (example) steps.back().expected.push_back(line);
    }
    continued = command && example && !line.empty() && line.back() == '\\';
  }
  return steps;
}

/// `actual` against `expected`, where a "..." line matches any number of lines.
bool matches(const std::vector<std::string>& actual, std::size_t a, const std::vector<std::string>& expected,
             std::size_t e) {
  if (e == expected.size()) return a == actual.size();
  if (expected[e] == kLeftOut) {
    for (std::size_t skip = a; skip <= actual.size(); ++skip)
      if (matches(actual, skip, expected, e + 1)) return true;
    return false;
  }
  return a < actual.size() && actual[a] == expected[e] && matches(actual, a + 1, expected, e + 1);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

TEST(ReadmeExample, RunsAsWrittenAndPrintsWhatItShows) {
  if (!fs::exists(test::buildDir() + "/bin/velmora")) GTEST_SKIP() << "velmora is not built (ORV_GUI off)";
  std::ifstream in(test::sourceDir() + "/README.md");
  ASSERT_TRUE(in) << "README.md";
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<Step> steps = exampleSteps(readme);
  ASSERT_GE(steps.size(), 10u) << "no example in README.md";

  // The clone as the README has it: the programs in build-run/ (this build); mktemp makes the
  // demo folder inside the test's folder.
  test::TempFolder clone;
  fs::create_directory_symlink(test::buildDir(), clone.file("build-run"));
  const std::string demoFile = clone.file(".demo-folder");

  std::string script = "cd " + shellQuoted(clone.path()) + "\nexec 2>&1\n";
  for (std::size_t i = 0; i < steps.size(); ++i)
    script += "printf '%s %d\\n' " + shellQuoted(kStepMark) + " " + std::to_string(i) + "\n" + steps[i].command + "\n";
  script += std::string("printf '%s' \"$") + kDemoVariable + "\" >" + shellQuoted(demoFile) + "\n";
  const std::string scriptFile = clone.write("example.sh", script);

  // A user's environment: no display, none of the test's settings; the sanitizers' options pass.
  std::string environment = "env -i HOME=" + shellQuoted(clone.path()) + " TMPDIR=" + shellQuoted(clone.path()) +
                            " PATH=/usr/bin:/bin";
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) environment += std::string(" ") + name + "=" + shellQuoted(value);
  const auto r = test::runShell(environment + " bash " + shellQuoted(scriptFile), clone.path());
  ASSERT_EQ(r.err, "");
  const std::string demo = test::TempFolder::read(demoFile).value_or("");
  ASSERT_EQ(fs::path(demo).parent_path(), fs::path(clone.path())) << "the example makes no folder of its own: " << demo;

  std::vector<std::vector<std::string>> printed;
  for (const std::string& line : splitLines(r.out)) {
    if (line.rfind(kStepMark, 0) == 0) printed.emplace_back();
    else if (!printed.empty()) printed.back().push_back(line);
  }
  ASSERT_EQ(printed.size(), steps.size()) << r.out;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].command);
    std::vector<std::string> expected;
    for (const auto& line : steps[i].expected) expected.push_back(replaceAll(line, kDemoFolder, demo));
    EXPECT_TRUE(matches(printed[i], 0, expected, 0)) << "printed:\n" << joined(printed[i]) << "README shows:\n" << joined(expected);
  }
}

}  // namespace
