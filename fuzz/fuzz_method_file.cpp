// The method-file loader on arbitrary bytes: it either refuses them with an Error or gives a
// method that saves, reloads to the same document, and takes the builder's calls.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/sim/MethodFile.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace host::sim;
  std::shared_ptr<AcqMethod> method;
  try {
    method = parseMethod(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  } catch (const platform::Error&) {
    return 0;
  }
  const std::string text = methodToJsonText(*method);
  if (methodToJsonText(*parseMethod(text, "saved")) != text) std::abort();

  // What the builders do, on every MS method: refill each experiment, then drop later periods.
  for (const auto& device : method->devices) {
    auto* ms = dynamic_cast<MsMethod*>(device.get());
    if (!ms) continue;
    for (const auto& period : ms->periods) {
      for (const auto& experiment : period->experiments) {
        experiment->ClearMassRanges();
        for (int32_t i = 0; i < 3; ++i) {
          int32_t index = i;
          auto range = experiment->GetMassRange(index);
          range->SetMasses(100.0 + i, 0, 50.0);
          int32_t found = 0;
          try {
            auto ce = range->GetParameterTable()->FindParameter("CE", found);
            float lo = 0, hi = 0;
            ce->GetLimits(lo, hi);
            ce->SetStartValue(lo);
            ce->SetStopValue(hi);
          } catch (const platform::Error&) {
          }
        }
      }
      if (auto* ida = dynamic_cast<IdaPeriod*>(period.get())) {
        ida->GetIdaCriteria()->SetCriterion(123, platform::Variant(int16_t{1}));
        if (auto* list = dynamic_cast<IdaCriteriaWithList*>(ida->ida.get())) {
          try {
            list->AddInclusionEntry(445.25, 1, 0, 0);
          } catch (const platform::Error&) {
          }
        }
      }
    }
    while (ms->GetPeriodCount() > 1) ms->DeletePeriod(ms->GetPeriodCount() - 1);
  }
  const std::string changed = methodToJsonText(*method);
  if (methodToJsonText(*parseMethod(changed, "changed")) != changed) std::abort();
  return 0;
}
