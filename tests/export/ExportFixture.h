#pragma once
// A run over the generation's fixture (fake host, real data folder and transformations file),
// described as the exports see it.

#include <memory>
#include <string>
#include <vector>

#include "export/TransitionList.h"
#include "generation/GenerationFixture.h"
#include "generation/MethodPlan.h"
#include "generation/TransformationOffsets.h"
#include "generation/TransitionListBuilder.h"

namespace exporttest {

class ExportFixture : public gentest::GenerationFixture {
 protected:
  void SetUp() override {
    GenerationFixture::SetUp();
    prefs->NewMethod("Drug");
    prefs->ParentMass(445.2);
    prefs->FragmentMass(0, 285.1);
    prefs->FragmentCE(0, 25);
    prefs->FragmentMass(1, 167);
    prefs->FragmentCE(1, 40);
  }

  /// A used transformation row: count, formula, offset, name.
  static std::vector<std::string> row(const std::string& count, const std::string& formula, const std::string& offset,
                                      const std::string& name) {
    return {"1", "1", count, formula, offset, name};
  }

  /// Oxidation once and twice, and the example's glucuronidation.
  void writeExampleTable() {
    writeTransformations({row("1", "O", "15.995", "oxidation"), row("2", "O", "31.990", "oxidation"),
                          row("1", "C6H8O6", "176.032", "glucuronidation")});
  }

  /// The list of a fresh run in the given mode.
  orvalis::TransitionList list(bool ida = false, std::optional<double> dp = std::nullopt) {
    prefs->BuildInclusionList(ida);
    const auto planned = plannedWith({});
    return orvalis::DescribeTransitions(planned, orvalis::MethodPlan::ofRun(planned, *prefs), *prefs, dp);
  }

  /// The planned transitions of the table and the preferences as they are.
  orvalis::PlannedTransitions plannedWith(const orvalis::GenerationOptions& options) const {
    return orvalis::TransitionListBuilder(*prefs, options)
        .build(orvalis::TransformationOffsets::read(*prefs, options.offsetJudge));
  }
};

}  // namespace exporttest
