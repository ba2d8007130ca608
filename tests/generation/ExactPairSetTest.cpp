// The pair set on its own: with hashes that collide on purpose, every probe meets slots whose
// hash bits match, so the pairs read back from the list decide (first wins, exactly).

#include "generation/ExactPairSet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace orvalis {
namespace {

struct OneHash {
  uint64_t operator()(uint64_t, uint64_t) const noexcept { return 0x1234567800000000ull; }
};
struct FirstHalfHash {
  uint64_t operator()(uint64_t a, uint64_t) const noexcept { return PairMix::mix(a); }
};

template <class Set>
void equalsASet(int pairs, uint64_t values) {
  std::mt19937_64 rng(11);
  Set set;
  std::vector<std::pair<uint64_t, uint64_t>> list;  // the caller's list, indexed as stored
  std::set<std::pair<uint64_t, uint64_t>> reference;
  const auto pairAt = [&list](uint32_t i) { return list.at(i); };
  for (int i = 0; i < pairs; ++i) {
    const std::pair<uint64_t, uint64_t> p{rng() % values, rng() % values};
    const bool added = set.insert(p.first, p.second, static_cast<uint32_t>(list.size()), pairAt);
    ASSERT_EQ(added, reference.insert(p).second) << i;
    if (added) list.push_back(p);
  }
  EXPECT_EQ(set.size(), reference.size());
}

TEST(ExactPairSet, PairsDecideWhenTheHashBitsMatch) {
  equalsASet<BasicExactPairSet<OneHash>>(3000, 40);        // every stored pair has the same bits
  equalsASet<BasicExactPairSet<FirstHalfHash>>(20000, 200);  // pairs sharing a first half collide
  equalsASet<ExactPairSet>(20000, 150);
}

TEST(ExactPairSet, ReserveKeepsWhatIsStored) {
  std::vector<std::pair<uint64_t, uint64_t>> list;
  const auto pairAt = [&list](uint32_t i) { return list.at(i); };
  BasicExactPairSet<FirstHalfHash> set;
  for (uint64_t k = 0; k < 100; ++k) {
    ASSERT_TRUE(set.insert(k % 7, k, static_cast<uint32_t>(list.size()), pairAt));
    list.emplace_back(k % 7, k);
  }
  set.reserve(100000);
  for (uint64_t k = 0; k < 100; ++k) EXPECT_FALSE(set.insert(k % 7, k, 999, pairAt)) << k;
  EXPECT_EQ(set.size(), 100u);
}

}  // namespace
}  // namespace orvalis
