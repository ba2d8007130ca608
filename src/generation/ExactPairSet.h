#pragma once
// A set of (Q1, Q3) bit-pattern pairs in one flat table of 8-byte slots: a large transition list
// is checked for repeats with one probe per candidate, mostly within one cache line. A slot holds
// the index of the pair in the caller's list and 32 bits of its hash; the pair itself is read back
// from the list only when those bits match.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvalis {

// Masses often end in long runs of zero bits, so every bit has to reach the top bits the table
// uses: MurmurHash3's 64-bit finalizer over both halves.
struct PairMix {
  static uint64_t mix(uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }
  uint64_t operator()(uint64_t a, uint64_t b) const noexcept { return mix(a ^ mix(b + 0x9E3779B97F4A7C15ull)); }
};

/// The set over any 64-bit hash of the pair (a test gives one that collides on purpose).
template <class Hash = PairMix>
class BasicExactPairSet {
 public:
  /// The largest index a pair can be stored under (the table then has at most 2^32 slots, as
  /// many as a 32-bit tag can place).
  static constexpr uint32_t kMaxIndex = INT32_MAX - 1;

  /// Makes room for `count` pairs in all without growing.
  void reserve(std::size_t count) {
    count = std::min<std::size_t>(count, std::size_t{kMaxIndex} + 1);
    if (count * 2 > m_slots.size()) rehash(std::bit_ceil(count * 2));
  }
  /// Adds the pair under `index` (at most kMaxIndex); false when an equal pair is stored already.
  /// `pairAt(i)` gives back the pair stored under index i, as a std::pair of the two halves.
  template <class PairAt>
  bool insert(uint64_t first, uint64_t second, uint32_t index, const PairAt& pairAt) {
    if ((m_size + 1) * 2 > m_slots.size()) rehash(m_slots.empty() ? kFirstSize : m_slots.size() * 2);
    const uint32_t tag = tagOf(first, second);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = start(tag);; i = (i + 1) & mask) {
      const uint64_t s = m_slots[i];
      if (s == kEmpty) {
        m_slots[i] = (static_cast<uint64_t>(tag) << 32) | (static_cast<uint64_t>(index) + 1);
        ++m_size;
        return true;
      }
      if (static_cast<uint32_t>(s >> 32) == tag) {
        const auto [a, b] = pairAt(static_cast<uint32_t>(s) - 1);
        if (a == first && b == second) return false;
      }
    }
  }
  /// Starts loading the slot where the pair's probe begins, for an insert a little later: a large
  /// table lies outside the caches, and a probe that waits for memory costs more than the rest.
  /// Always inlined: GCC takes a function that only prefetches for one without effects and drops
  /// the call before it would be inlined.
  [[gnu::always_inline]] void prefetch(uint64_t first, uint64_t second) const noexcept {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[start(tagOf(first, second))]);
  }
  std::size_t size() const noexcept { return m_size; }

 private:
  static constexpr uint64_t kEmpty = 0;  // a stored slot holds index + 1, never 0
  static constexpr std::size_t kFirstSize = 64;

  static uint32_t tagOf(uint64_t a, uint64_t b) noexcept { return static_cast<uint32_t>(Hash{}(a, b) >> 32); }
  // The probe starts at the tag's top bits, so a larger table places a slot again from the slot.
  std::size_t start(uint32_t tag) const noexcept { return static_cast<std::size_t>(tag >> m_shift); }

  void rehash(std::size_t capacity) {
    std::vector<uint64_t> bigger(capacity, kEmpty);
    const int shift = 32 - std::countr_zero(capacity);
    const std::size_t mask = capacity - 1;
    for (const uint64_t s : m_slots) {
      if (s == kEmpty) continue;
      std::size_t i = static_cast<std::size_t>(static_cast<uint32_t>(s >> 32) >> shift);
      while (bigger[i] != kEmpty) i = (i + 1) & mask;
      bigger[i] = s;
    }
    m_slots.swap(bigger);
    m_shift = shift;
  }

  std::vector<uint64_t> m_slots;  ///< power-of-two size, at most half full: (tag << 32) | (index + 1)
  int m_shift = 0;                ///< 32 - log2(size) once there are slots
  std::size_t m_size = 0;
};

using ExactPairSet = BasicExactPairSet<>;

}  // namespace orvalis
