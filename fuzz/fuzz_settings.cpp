// Bytes as a settings file: reading never crashes, and what was read survives a save and a reload.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "platform/AnsiText.h"
#include "platform/Error.h"
#include "platform/FileIO.h"
#include "settings/MProcPrefs.h"

namespace {

const std::string& folder() {
  static const std::string path = [] {
    const std::string& scratch = fuzz::scratchFolder("settings");
    ::setenv("VELMORA_HOME", (scratch + "/home").c_str(), 1);
    return scratch + "/";
  }();
  return path;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the locale, the rest is the file.
  const auto locale = (data[0] & 1) ? platform::NumberLocale::german() : platform::NumberLocale::english();
  const std::string base = folder();
  const std::string path = base + orvalis::kSettingsFileName;
  writeFile(path, data + 1, size - 1);

  // A value can only come from a line with its key; without one it keeps its construction value.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto lacks = [&text](const char* key) { return text.find(key) == std::string::npos; };
  std::string first;
  try {
    orvalis::MProcPrefs prefs(base, locale);
    if ((lacks("Parent Mass:") && prefs.ParentMass() != 0) || (lacks("Maximum MRM Transitions:") && prefs.MaxMRM() != 0) ||
        (lacks("Build Inclusion List:") && prefs.BuildInclusionList()) ||
        (lacks("Include Common Fragments:") && !prefs.IncludeCommonFragments()) ||
        (lacks("Use Orvalis Transitions?") && prefs.BUseOrvalisSettings()) ||
        (lacks("Fragment Mass ") && (prefs.FragmentMass(0) != 0 || prefs.FragmentCE(4) != 0))) {
      std::fprintf(stderr, "a value without its key\n");
      std::abort();
    }
    // A text read with a lone CR or LF in it (ordinary text in a CR LF file) is refused by the
    // save rather than written as a line end; nothing else may stop it.
    const auto breaksLine = [](const std::string& v) { return v.find_first_of("\t\r\n") != std::string::npos; };
    try {
      prefs.SaveSettings();
    } catch (const platform::Error& e) {
      if (e.number() != 5 || !(breaksLine(prefs.StarterMethod()) || breaksLine(prefs.NewMethod()))) {
        std::fprintf(stderr, "save refused: %s\n", e.description().c_str());
        std::abort();
      }
      return 0;
    }
    first = platform::readWholeFile(path);
  } catch (const platform::Error& e) {
    // Only an empty file (or one holding only the UTF-8 byte-order mark) may fail to load.
    if (!platform::decodeTextFile(text).empty() || e.number() != 44) std::abort();
    return 0;
  }
  // A saved file read back and saved again is the same file.
  orvalis::MProcPrefs reread(base, locale);
  reread.SaveSettings();
  if (platform::readWholeFile(path) != first) {
    std::fprintf(stderr, "second save differs\n");
    std::abort();
  }
  return 0;
}
