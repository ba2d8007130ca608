#pragma once
// A fresh data folder with the stand-in's data-folder service and text reader, the fake host
// application registered under "Velmora.application", and preferences over that folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "generation/TransformationOffsets.h"
#include "generation/TransitionListBuilder.h"
#include "host/sim/Components.h"
#include "platform/ComponentModel.h"
#include "settings/MProcPrefs.h"
#include "support/RecordingToolkit.h"

namespace gentest {

class GenerationFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv-gen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = std::string(pattern) + "/";
    setenv("VELMORA_HOME", home.c_str(), 1);
    unsetenv("VELMORA_PROJECT");
    host::sim::registerComponents();
    app = std::make_shared<fake::Application>();
    platform::com::registerClass(host::kHostApplicationProgId, [a = app] { return a; });
    base = orvalis::BaseFolder();
    prefs = std::make_shared<orvalis::MProcPrefs>(base, platform::NumberLocale::english());
    prefs->ParentMass(300);
    prefs->StarterMethod(methodFolder() + "starter.dam");
    prefs->NewMethod("New");
    prefs->MaxMRM(300);
    prefs->DwellTime(25);
    app->service->files[prefs->StarterMethod()] = fake::StarterSpec{};
  }
  void TearDown() override {
    platform::com::unregisterClass(host::kHostApplicationProgId);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    unsetenv("VELMORA_HOME");
  }

  std::string methodFolder() const { return home + "methods/"; }

  /// Writes the plug-in's transformations file: a title line, then the rows as given (fields
  /// joined by TAB, CR LF after each line).
  void writeTransformations(const std::vector<std::vector<std::string>>& rows, const std::string& path = {}) {
    std::ofstream out(path.empty() ? base + "OrvalisMRM Transformations.txt" : path, std::ios::binary);
    out << "      \tUse ?\tGain/Loss\tFormula\tMass Offset\tName\r\n";
    for (const auto& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) out << (i ? "\t" : "") << row[i];
      out << "\r\n";
    }
  }
  /// The offsets of the table the preferences name, judged by the options' judge.
  orvalis::TransformationOffsets readOffsets(const orvalis::OffsetJudge& judge = {}) const {
    return orvalis::TransformationOffsets::read(*prefs, judge);
  }
  /// The transition list of that table with the preferences as they are.
  orvalis::PlannedTransitions planned(const orvalis::GenerationOptions& options = {}) const {
    return orvalis::TransitionListBuilder(*prefs, options).build(readOffsets(options.offsetJudge));
  }
  /// One field of every row of `offsets`.
  template <typename Field>
  static auto fieldOf(const orvalis::TransformationOffsets& offsets, Field field) {
    std::vector<std::decay_t<decltype(offsets.rows[0].*field)>> out;
    for (const auto& r : offsets.rows) out.push_back(r.*field);
    return out;
  }
  /// A used row with the given offset text and name.
  static std::vector<std::string> used(const std::string& offset, const std::string& name = "t") {
    return {"1", "1", "1", "O", offset, name};
  }

  std::string home;
  std::string base;
  std::shared_ptr<fake::Application> app;
  std::shared_ptr<orvalis::MProcPrefs> prefs;
  std::shared_ptr<test::RecordingToolkit> kit = std::make_shared<test::RecordingToolkit>();
  test::ScopedToolkit scopedKit{kit};
};

}  // namespace gentest
