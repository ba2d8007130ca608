#include "evaluate/EvaluationPart.h"

#include <algorithm>

namespace evaluate {
namespace {

// Filled before main runs, by the parts' own files: a function's static, made at first use,
// so the order in which the files' variables are made does not matter.
std::vector<EvaluationPart>& parts() {
  static std::vector<EvaluationPart> all;
  return all;
}

}  // namespace

const std::vector<EvaluationPart>& registeredParts() { return parts(); }

RegisterPart::RegisterPart(EvaluationPart part) {
  auto& all = parts();
  all.insert(std::upper_bound(all.begin(), all.end(), part.name,
                              [](const std::string& name, const EvaluationPart& p) { return name < p.name; }),
             std::move(part));
}

}  // namespace evaluate
