#pragma once
// Where the spectra tests' files are, and their bytes.

#include <stdexcept>
#include <string>

#include "support/Programs.h"
#include "support/TempFolder.h"

namespace test {

/// The full path of a file under tests/spectra/data.
inline std::string spectrumData(const std::string& name) { return sourceDir() + "/tests/spectra/data/" + name; }

/// The bytes of a file under tests/spectra/data.
inline std::string spectrumText(const std::string& name) {
  const auto bytes = TempFolder::read(spectrumData(name));
  if (!bytes) throw std::runtime_error("cannot read " + name);
  return *bytes;
}

/// `text` with the first `from` replaced by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no \"" + from + "\" to replace");
  return text.replace(at, from.size(), to);
}

}  // namespace test
