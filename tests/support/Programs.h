#pragma once
// Where the built programs and libraries are, quoting for the shell commands that run them, and
// running such a command with its output caught.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

/// The build folder this test was built in: bin/ holds the programs, lib/ the libraries.
inline std::string buildDir() { return ORV_TEST_BINARY_DIR; }
/// The source folder the test was built from (README.md, CMakeLists.txt).
inline std::string sourceDir() { return ORV_TEST_SOURCE_DIR; }

/// The version that project() gives in the top CMakeLists.txt ("1.2"); empty when not found.
inline std::string projectVersion() {
  std::ifstream in(sourceDir() + "/CMakeLists.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string key = "project(OrvalisMRM VERSION ";
  const auto at = text.find(key);
  if (at == std::string::npos) return {};
  const auto start = at + key.size();
  return text.substr(start, text.find_first_not_of("0123456789.", start) - start);
}

/// `text` as one word for /bin/sh.
inline std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

/// What a command printed and its exit status (-1 when it did not exit normally).
struct ShellResult {
  int status = -1;
  std::string out, err;
};

/// Runs `command` with /bin/sh; its standard output and error go to two files in `folder`.
inline ShellResult runShell(const std::string& command, const std::string& folder) {
  const std::string out = folder + "/.stdout", err = folder + "/.stderr";
  const int raw = std::system(("{ " + command + "\n} >" + shellQuoted(out) + " 2>" + shellQuoted(err)).c_str());
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
}

}  // namespace test
