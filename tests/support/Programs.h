#pragma once
// Where the built programs and libraries are, and quoting for the shell commands that run them.

#include <string>

namespace test {

/// The build folder this test was built in: bin/ holds the programs, lib/ the libraries.
inline std::string buildDir() { return ORV_TEST_BINARY_DIR; }

/// `text` as one word for /bin/sh.
inline std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace test
