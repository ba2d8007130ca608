#pragma once
// Shared set-up of the editor tests: a fresh data folder, the host stand-in's components, the
// recording toolkit, and the expected mass offsets from element masses of our own.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/sim/Components.h"
#include "platform/LocaleNumbers.h"
#include "support/RecordingToolkit.h"
#include "support/TempFolder.h"
#include "transformations/TRansFrm.h"
#include "support/Programs.h"

namespace test {

// Monoisotopic masses of the most abundant isotopes.
inline constexpr double kO = 15.99491461957;
inline constexpr double kH = 1.00782503223;
inline constexpr double kC = 12.0;
inline constexpr double kN = 14.00307400443;
inline constexpr double kS = 31.9720711744;

/// An offset as the table writes it, formatted independently of the code under test.
inline std::string offset(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string s = buffer;
  return s == "-0.000" ? "0.000" : s;
}

/// The build folder this test was built in.
inline std::string binaryDir() { return test::buildDir(); }

inline std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

/// The title line as the file holds it (without CR LF), spelt out blank by blank.
inline std::string titleLine() {
  return std::string(6, ' ') + "\tUse ?\tGain/Loss\t" + std::string(6, ' ') + "Formula" + std::string(9, ' ') +
         "\tMass Offset\t Name" + std::string(37, ' ');
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::sim::registerComponents();
    platform::setCurrentLocale(platform::NumberLocale::english());
    kit = std::make_shared<RecordingToolkit>();
    scope = std::make_unique<ScopedToolkit>(kit);
  }
  void TearDown() override { scope.reset(); }

  /// The transformations file of the data folder (the base folder is the data folder itself).
  std::string filePath() const { return home.path() + "/" + orvalis::kTransformationsFileName; }
  void writeFile(const std::vector<std::string>& dataLines) const {
    std::vector<std::string> lines{titleLine()};
    lines.insert(lines.end(), dataLines.begin(), dataLines.end());
    home.folder().write(orvalis::kTransformationsFileName, crlf(lines));
  }
  std::string fileBytes() const { return TempFolder::read(filePath()).value_or("<missing>"); }

  /// The texts of one row, columns 0 to 5.
  static std::vector<std::string> rowTexts(const orvalis::TRansFrm& form, int row) {
    std::vector<std::string> out;
    for (int c = 0; c < orvalis::kColumnCount; ++c) out.push_back(form.grid().text(row, c));
    return out;
  }

  ScopedVelmoraHome home;
  std::shared_ptr<RecordingToolkit> kit;
  std::unique_ptr<ScopedToolkit> scope;
};

}  // namespace test
