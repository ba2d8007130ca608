#include "generation/MethodPlan.h"

#include <algorithm>
#include <bit>

#include "generation/LaunchCheck.h"
#include "generation/TransitionListBuilder.h"
#include "settings/MProcPrefs.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/LocaleNumbers.h"

namespace orvalis {
namespace {

// The free room of every method in a max-tree, so that the first method with room for a
// molecule is found in log(methods) steps: first-fit stays fast for tens of thousands of
// molecules. Methods not opened yet are all room.
class FirstFit {
 public:
  FirstFit(std::size_t methods, int64_t room) : m_leaves(std::bit_ceil(std::max<std::size_t>(methods, 1))) {
    m_room.assign(2 * m_leaves, room);
  }
  /// The first method with at least `size` room, which then has `size` less.
  std::size_t place(int64_t size) {
    std::size_t node = 1;
    while (node < m_leaves) node = m_room[2 * node] >= size ? 2 * node : 2 * node + 1;
    m_room[node] -= size;
    for (std::size_t up = node / 2; up >= 1; up /= 2) m_room[up] = std::max(m_room[2 * up], m_room[2 * up + 1]);
    return node - m_leaves;
  }

 private:
  std::size_t m_leaves;
  std::vector<int64_t> m_room;  ///< heap order: 1 the root, leaves from m_leaves
};

}  // namespace

MethodPlan MethodPlan::consecutive(std::size_t n, int64_t perMethod) {
  MethodPlan plan;
  const auto m = static_cast<std::size_t>(std::max<int64_t>(perMethod, 1));
  if (n == 0) return plan;
  for (std::size_t first = 0; first < n; first += m) plan.m_starts.push_back(first);
  plan.m_starts.push_back(n);
  return plan;
}

MethodPlan MethodPlan::keepingMolecules(const std::vector<TransitionOrigin>& origins, int64_t perMethod,
                                        const std::function<std::string(int32_t)>& moleculeName) {
  MethodPlan plan;
  if (origins.empty()) return plan;
  // Molecule k + 1 is metabolite k; 0 is the parent.
  int32_t last = -1;
  for (const auto& o : origins) last = std::max(last, o.offsetIndex);
  const auto molecules = static_cast<std::size_t>(last) + 2;
  std::vector<int64_t> size(molecules, 0);
  std::vector<std::size_t> appearance;
  for (const auto& o : origins) {
    const auto k = static_cast<std::size_t>(o.offsetIndex + 1);
    if (size[k]++ == 0) appearance.push_back(k);
  }

  FirstFit fit(appearance.size(), perMethod);
  std::vector<std::size_t> methodOf(molecules, 0);
  std::size_t methods = 0;
  for (const std::size_t k : appearance) {
    if (size[k] > perMethod)
      throw platform::Error(platform::number(platform::Failure::InvalidArgument),
                            moleculeName(static_cast<int32_t>(k) - 1) + " has " + platform::formatInteger(size[k]) +
                                " transitions, more than one method holds (Maximum MRMs: " +
                                platform::formatInteger(perMethod) + "), so they cannot be kept together.");
    methodOf[k] = fit.place(size[k]);
    methods = std::max(methods, methodOf[k] + 1);
  }

  // Each method's transitions in list order: a counting sort by method.
  plan.m_starts.assign(methods + 1, 0);
  for (const auto& o : origins) ++plan.m_starts[methodOf[static_cast<std::size_t>(o.offsetIndex + 1)] + 1];
  for (std::size_t j = 1; j <= methods; ++j) plan.m_starts[j] += plan.m_starts[j - 1];
  std::vector<std::size_t> next(plan.m_starts.begin(), plan.m_starts.end() - 1);
  plan.m_order.resize(origins.size());
  for (std::size_t i = 0; i < origins.size(); ++i)
    plan.m_order[next[methodOf[static_cast<std::size_t>(origins[i].offsetIndex + 1)]]++] = i;
  return plan;
}

std::vector<int32_t> MethodPlan::methodOfEach() const {
  std::vector<int32_t> out(m_starts.empty() ? 0 : m_starts.back());
  for (std::size_t j = 0; j < methods(); ++j)
    for (std::size_t i = 0; i < count(j); ++i) out[index(j, i)] = static_cast<int32_t>(j);
  return out;
}

MethodPlan MethodPlan::ofRun(const PlannedTransitions& list, const MProcPrefs& prefs) {
  const std::size_t n = list.transitions.size();
  const int64_t m = prefs.MaxMRM();
  if (prefs.BuildInclusionList()) return consecutive(n, static_cast<int64_t>(std::max<std::size_t>(n, 1)));
  if (m < 1 || m > kMaxTransitionsPerMethod) throw platform::Error(kLaunchCheckFailed, MaxMRMRangeMessage());
  if (!list.options.keepMoleculesTogether) return consecutive(n, m);
  return keepingMolecules(list.origins, m, [&list](int32_t k) { return list.moleculeName(k); });
}

}  // namespace orvalis
