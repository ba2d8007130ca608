#pragma once
// Which transitions of a run go into which MRM method: consecutive stretches of the list, or
// whole molecules placed first-fit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvalis {

struct TransitionOrigin;
struct PlannedTransitions;
class MProcPrefs;

class MethodPlan {
 public:
  /// Transitions 0..n-1 in stretches of `perMethod` (>= 1): (n - 1) / perMethod + 1 methods.
  static MethodPlan consecutive(std::size_t n, int64_t perMethod);
  /// Each molecule's transitions in one method: molecules (the parent, offset index -1, and each
  /// metabolite) taken in the order of their first transition, each into the first method with
  /// room for all of it, a new one when none has; a method keeps the list order.
  /// `moleculeName(offsetIndex)` names a molecule in the failure.
  /// @throw Error when one molecule has more transitions than `perMethod`.
  static MethodPlan keepingMolecules(const std::vector<TransitionOrigin>& origins, int64_t perMethod,
                                     const std::function<std::string(int32_t)>& moleculeName);

  /// The plan of a run: IDA runs one method of all; MRM runs of at most MaxMRM transitions each,
  /// whole molecules first-fit when the options keep them together.
  /// @throw Error when MaxMRM lies outside 1 to 300 (MRM runs), or when molecules are kept
  /// together and one has more than MaxMRM.
  static MethodPlan ofRun(const PlannedTransitions& list, const MProcPrefs& prefs);

  /// Number of methods.
  std::size_t methods() const noexcept { return m_starts.empty() ? 0 : m_starts.size() - 1; }
  /// Number of transitions of method j.
  std::size_t count(std::size_t j) const noexcept { return m_starts[j + 1] - m_starts[j]; }
  /// List index of transition i of method j.
  std::size_t index(std::size_t j, std::size_t i) const noexcept {
    const std::size_t k = m_starts[j] + i;
    return m_order.empty() ? k : m_order[k];
  }
  /// The method of each list index.
  std::vector<int32_t> methodOfEach() const;

 private:
  std::vector<std::size_t> m_starts;  ///< methods() + 1 entries, from 0 to the list's size
  std::vector<std::size_t> m_order;   ///< list indexes by method; empty when the list order
};

}  // namespace orvalis
