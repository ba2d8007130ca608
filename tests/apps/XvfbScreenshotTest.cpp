// velmora in a real X window under Xvfb: the script registered and run, its description window,
// its preferences dialog and the host's main window saved as screenshots under the build folder
// (artifacts/xvfb), and the method viewer on a written method (artifacts/xvfb-viewer), so that
// what a user sees can be looked at.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/TempFolder.h"
#include "support/Programs.h"

namespace {

namespace fs = std::filesystem;

using test::shellQuoted;

fs::path buildDir() { return test::buildDir(); }

/// Standard output of a shell command, and its exit status.
std::pair<std::string, int> run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = ::pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

/// Width and height from a PNG's header; {0, 0} when the file is no PNG.
std::pair<unsigned, unsigned> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!in || !std::equal(std::begin(signature), std::end(signature), head.begin())) return {0, 0};
  auto be32 = [&](int at) { return unsigned(head[at]) << 24 | unsigned(head[at + 1]) << 16 | unsigned(head[at + 2]) << 8 | head[at + 3]; };
  return {be32(16), be32(20)};
}

/// velmora and its helpers under a real X server of their own: each test runs a shell script
/// there, its windows shot into artifacts/NAME of the build folder.
class XvfbScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v xvfb-run >/dev/null && command -v Xvfb >/dev/null").second != 0)
      GTEST_SKIP() << "Xvfb is not installed";
    for (const auto& program : {velmora, plugin, orvalisMrm, watcher}) ASSERT_TRUE(fs::exists(program)) << program;
  }

  /// Runs the shell `steps` under a fresh Xvfb of `screen` (with `serverOptions`), velmora
  /// saving every window it shows into artifacts/`shotsName` (emptied first) before it closes it.
  /// In `steps`, $0 is velmora and $1.. are `args`. Standard output and error, and the status.
  std::pair<std::string, int> runUnderXvfb(const std::string& shotsName, const std::string& steps,
                                           const std::vector<std::string>& args, int seconds = 120,
                                           const std::string& screen = "1280x1024x24",
                                           const std::string& serverOptions = "") {
    shots = buildDir() / "artifacts" / shotsName;
    fs::remove_all(shots);
    std::string command = "env VELMORA_HOME=" + shellQuoted(home.path()) + " VELMORA_SCREENSHOT=" +
                          shellQuoted(shots.string()) + " QT_QPA_PLATFORM=xcb timeout " + std::to_string(seconds) +
                          " xvfb-run -a -s " + shellQuoted("-screen 0 " + screen + serverOptions) + " sh -c " +
                          shellQuoted(steps) + " " + shellQuoted(velmora.string());
    for (const auto& a : args) command += " " + shellQuoted(a);
    return run(command + " 2>&1");
  }

  /// The windows velmora saved, in the order shown: each PNG and its title.
  static std::vector<std::pair<fs::path, std::string>> screenshots(const std::string& output) {
    std::vector<std::pair<fs::path, std::string>> out;
    const std::regex line(R"(screenshot (\S+\.png) \((.*)\))");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
      out.emplace_back((*it)[1].str(), (*it)[2]);
    return out;
  }

  const fs::path velmora = buildDir() / "bin" / "velmora";
  const fs::path plugin = buildDir() / "lib" / "libMakeOrvalisMethods.so";
  const fs::path orvalisMrm = buildDir() / "bin" / "orvalis-mrm";
  const fs::path watcher = buildDir() / "bin" / "x-window-titles";
  test::TempFolder home;
  fs::path shots;
};

TEST_F(XvfbScreenshotTest, ScriptWindowsAndMainWindowAppearInARealXServer) {
  // Register, run two operations of the script, then open the host's main window; each window
  // is saved and closed by velmora itself.
  const auto [output, status] = runUnderXvfb(
      "xvfb", "\"$0\" register \"$1\" >/dev/null && \"$0\" run OrvalisMRM.ProcessClass --call ShowDesc --call ShowPrefs && \"$0\"",
      {plugin.string()});
  ASSERT_EQ(status, 0) << output;

  std::vector<std::string> titles;
  for (const auto& [png, title] : screenshots(output)) {
    titles.push_back(title);
    EXPECT_EQ(png.parent_path(), shots);
    EXPECT_EQ(pngSize(png), std::make_pair(1280u, 1024u)) << png;
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Build IDA/MRM  Methods for Bio-Transformations Description",
                                              "Build IDA/MRM  Methods for Bio-Transformations 1.2  Preferences",
                                              "Velmora"}))
      << output;

  // The first start left the examples the dialog works on.
  const fs::path methods = fs::path(home.path()) / "Projects" / "Default" / "Acquisition Methods";
  EXPECT_TRUE(fs::exists(methods / "Example MRM.dam"));
  EXPECT_TRUE(fs::exists(methods / "Example IDA.dam"));
  const auto settings = test::TempFolder::read(home.file("OrvalisMRM Settings.txt"));
  ASSERT_TRUE(settings.has_value());
  EXPECT_NE(settings->find("New Method Name:\tExample New\r\n"), std::string::npos) << *settings;
}

TEST_F(XvfbScreenshotTest, TheXServerHoldsEachWindowsCaptionAsItsTitle) {
  // A parent mass of 0 makes "Make Methods" show its error box.
  home.write("OrvalisMRM Settings.txt", "Parent Mass:\t0\r\n");
  const std::string titlesFile = home.file("titles.txt");
  // The dialog's buttons open the editor, the file dialog and the error box in turn; every
  // window is shot and closed by velmora, while the watcher notes the titles the server holds.
  // velmora starts once the watcher watches, and the watcher ends at the main window's title.
  const std::string steps =
      "v=$0; \"$v\" register \"$1\" >/dev/null || exit 1; \"$2\" --ready \"$3.ready\" --until Velmora >\"$3\" & w=$!; "
      "until [ -e \"$3.ready\" ]; do kill -0 $w || exit 1; sleep 0.01; done; "
      "VELMORA_SCREENSHOT_PRESS=SetTrBtn,SetMethBtn,OKBtn \"$v\" run OrvalisMRM.ProcessClass --call ShowDesc "
      "--call ShowPrefs && \"$v\"; s=$?; [ $s -eq 0 ] && wait $w || kill $w; exit $s";
  const auto [output, status] = runUnderXvfb("xvfb-titles", steps, {plugin.string(), watcher.string(), titlesFile});
  ASSERT_EQ(status, 0) << output;

  const std::string title = "Build IDA/MRM  Methods for Bio-Transformations";
  const std::vector<std::string> captions{title + " Description",
                                          title + " 1.2  Preferences",
                                          "Bio-Transformations",
                                          "Select a starter acquisition method.",
                                          title + " Error",
                                          "Velmora"};
  // What velmora set, in the order the windows appeared...
  std::vector<std::string> shown;
  for (const auto& [png, caption] : screenshots(output)) shown.push_back(caption);
  EXPECT_EQ(shown, captions) << output;
  // ...and what the X server holds for the window manager to show: the same, nothing appended.
  std::vector<std::string> held;
  std::istringstream titles(test::TempFolder::read(titlesFile).value_or(""));
  for (std::string t; std::getline(titles, t);) held.push_back(t);
  EXPECT_EQ(held, captions);
}

TEST_F(XvfbScreenshotTest, MethodViewerShowsAWrittenMethodInARealXServer) {
  // The example data, a run with the phase I preset (some thirty transitions), and its method viewed.
  const std::string methods = home.path() + "/Projects/Default/Acquisition Methods/";
  const std::string steps = "\"$0\" init >/dev/null && \"$1\" transformations add-preset phase1 >/dev/null && "
                            "\"$1\" transformations use all >/dev/null && \"$1\" generate >/dev/null && "
                            "\"$0\" method view \"$2\"";
  const auto [output, status] = runUnderXvfb("xvfb-viewer", steps, {orvalisMrm.string(), methods + "Example New.dam"});
  ASSERT_EQ(status, 0) << output;
  std::vector<std::string> titles;
  for (const auto& [png, title] : screenshots(output)) {
    titles.push_back(title);
    EXPECT_EQ(pngSize(png), std::make_pair(1280u, 1024u));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Example New.dam - Method"})) << output;
}

TEST_F(XvfbScreenshotTest, KeysHeldOnTheXKeyboardDecideWhatProcessActiveShows) {
  if (run("command -v xdotool >/dev/null").second != 0) GTEST_SKIP() << "xdotool is not installed";
  // xdotool holds the keys only while it runs; the server must not reset between the runs. Each
  // run starts once xdotool has pressed its keys (it makes a file after them).
  const std::string steps =
      "v=$0; k=\"$2\"; hold() { rm -f \"$k\"; xdotool \"$@\" exec --args 2 touch \"$k\" sleep 60 & pid=$!; "
      "until [ -e \"$k\" ]; do kill -0 $pid || exit 1; sleep 0.01; done; }; "
      "release() { kill $pid; xdotool keyup shift keyup Insert; }; "
      "\"$v\" register \"$1\" >/dev/null || exit 1; "
      "echo case; \"$v\" run OrvalisMRM.ProcessClass; "
      "echo case; hold keydown shift; \"$v\" run OrvalisMRM.ProcessClass; release; "
      "echo case; hold keydown Insert; \"$v\" run OrvalisMRM.ProcessClass; release; "
      "echo case; hold keydown shift keydown Insert; \"$v\" run OrvalisMRM.ProcessClass; release";
  const auto [output, status] =
      runUnderXvfb("xvfb-keys", steps, {plugin.string(), home.file("held")}, 180, "1024x768x24", " -noreset");
  ASSERT_EQ(status, 0) << output;

  // The windows of each case, in order.
  std::vector<std::vector<std::string>> cases;
  const std::regex line(R"((case)|screenshot \S+\.png \((.*)\))");
  for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
    if ((*it)[1].matched) cases.emplace_back();
    else if (!cases.empty()) cases.back().push_back((*it)[2]);
  }
  const std::string desc = "Build IDA/MRM  Methods for Bio-Transformations Description";
  const std::string prefs = "Build IDA/MRM  Methods for Bio-Transformations 1.2  Preferences";
  EXPECT_EQ(cases, (std::vector<std::vector<std::string>>{{prefs}, {desc, prefs}, {}, {desc, prefs}})) << output;
}

}  // namespace
