#pragma once
// A fresh VELMORA_HOME for one test, removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace test {

class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-host-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_dir = pattern + "/";
    setenv("VELMORA_HOME", m_dir.c_str(), 1);
    unsetenv("VELMORA_PROJECT");
  }
  ~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    unsetenv("VELMORA_HOME");
    unsetenv("VELMORA_PROJECT");
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  /// The folder, with a trailing "/".
  const std::string& dir() const { return m_dir; }
  /// Writes `bytes` to `name` inside the folder and returns the full path.
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = m_dir + name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
  }

 private:
  std::string m_dir;
};

}  // namespace test
