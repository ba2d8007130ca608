#include "platform/VelmoraHome.h"

#include <cstdlib>

namespace platform {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

std::string velmoraHome() {
  if (auto home = env("VELMORA_HOME"); !home.empty()) return withSlash(home);
  if (auto data = env("XDG_DATA_HOME"); !data.empty()) return withSlash(data) + "velmora/";
  auto home = env("HOME");
  if (home.empty()) home = "/tmp";
  return withSlash(home) + ".local/share/velmora/";
}

}  // namespace platform
