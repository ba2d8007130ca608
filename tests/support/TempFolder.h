#pragma once
// A fresh temporary folder for one test, removed with everything in it at the end; and a way to
// run a step without root's right to read and write everything.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Error.h"

namespace test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // Give back any permissions a test took away, so that removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  /// The folder, without a trailing "/".
  const std::string& path() const { return m_path; }
  /// The full path of `name` inside the folder.
  std::string file(std::string_view name) const { return m_path + "/" + std::string(name); }
  /// Writes `bytes` to `name` (binary) and returns its full path.
  std::string write(std::string_view name, std::string_view bytes) const {
    std::string p = file(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p);
    return p;
  }
  /// The bytes of `fullPath`; nullopt when it cannot be opened.
  static std::optional<std::string> read(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string m_path;
};

/// VELMORA_HOME pointed at a fresh temporary folder for the lifetime of the object, with the
/// default project (VELMORA_PROJECT unset); both are put back as they were at the end.
class ScopedVelmoraHome {
 public:
  ScopedVelmoraHome() : m_oldHome(current("VELMORA_HOME")), m_oldProject(current("VELMORA_PROJECT")) {
    ::setenv("VELMORA_HOME", m_folder.path().c_str(), 1);
    ::unsetenv("VELMORA_PROJECT");
  }
  ~ScopedVelmoraHome() {
    restore("VELMORA_HOME", m_oldHome);
    restore("VELMORA_PROJECT", m_oldProject);
  }
  ScopedVelmoraHome(const ScopedVelmoraHome&) = delete;
  ScopedVelmoraHome& operator=(const ScopedVelmoraHome&) = delete;
  const TempFolder& folder() const { return m_folder; }
  const std::string& path() const { return m_folder.path(); }

 private:
  static std::optional<std::string> current(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* variable, const std::optional<std::string>& old) {
    if (old) ::setenv(variable, old->c_str(), 1);
    else ::unsetenv(variable);
  }

  TempFolder m_folder;
  std::optional<std::string> m_oldHome, m_oldProject;
};

/// What runWithoutPrivileges saw.
struct Outcome {
  bool ran = true;     ///< false when the step could not be run unprivileged (skip the test)
  int errorNumber = 0; ///< number of the platform::Error thrown, 0 when none
};

/// Runs `step` as an ordinary user: in the process itself when it is not root, else in a child
/// that has dropped to the user "nobody" (root would read and write everything). The files the
/// step touches must be reachable by that user (folders 0755). `step` may throw platform::Error.
template <typename Step>
Outcome runWithoutPrivileges(Step step) {
  if (::geteuid() != 0) {
    try {
      step();
      return {true, 0};
    } catch (const platform::Error& e) {
      return {true, e.number()};
    }
  }
  constexpr int kNobody = 65534;
  constexpr int kCouldNotDrop = 254;
  constexpr int kOtherFailure = 253;
  pid_t child = ::fork();
  if (child < 0) return {false, 0};
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(kCouldNotDrop);
    int code = 0;
    try {
      step();
    } catch (const platform::Error& e) {
      code = e.number() & 0xFF;
    } catch (...) {
      code = kOtherFailure;
    }
    ::_exit(code);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return {false, 0};
  int code = WEXITSTATUS(status);
  if (code == kCouldNotDrop) return {false, 0};
  if (code == kOtherFailure) throw std::runtime_error("unexpected failure in the unprivileged step");
  return {true, code};
}

}  // namespace test
