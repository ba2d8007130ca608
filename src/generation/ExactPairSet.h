#pragma once
// A set of (Q1, Q3) bit-pattern pairs in one flat table: a large transition list is checked for
// repeats with one probe per candidate, mostly within one cache line.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvalis {

class ExactPairSet {
 public:
  /// Makes room for `count` pairs in all without growing.
  void reserve(std::size_t count) {
    if (count * 2 > m_slots.size()) rehash(std::bit_ceil(count * 2));
  }
  /// Adds the pair; false when it was already there. Neither half may be the bits of a NaN
  /// (a NaN pattern marks an empty slot).
  bool insert(uint64_t first, uint64_t second) {
    if ((m_size + 1) * 2 > m_slots.size()) rehash(m_slots.empty() ? 64 : m_slots.size() * 2);
    if (place(m_slots, first, second)) {
      ++m_size;
      return true;
    }
    return false;
  }
  std::size_t size() const noexcept { return m_size; }

 private:
  struct Slot {
    uint64_t first = kEmpty;
    uint64_t second = 0;
  };
  static constexpr uint64_t kEmpty = 0x7FF8DEADBEEF0001ull;  // a NaN: never a stored key

  // Masses often end in long runs of zero bits, so every bit has to reach the low end that the
  // table index uses: MurmurHash3's 64-bit finalizer over both halves.
  static uint64_t mix(uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }
  static std::size_t hash(uint64_t a, uint64_t b) noexcept {
    return static_cast<std::size_t>(mix(a ^ mix(b + 0x9E3779B97F4A7C15ull)));
  }
  static bool place(std::vector<Slot>& table, uint64_t a, uint64_t b) noexcept {
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hash(a, b) & mask;; i = (i + 1) & mask) {
      Slot& s = table[i];
      if (s.first == kEmpty) {
        s = {a, b};
        return true;
      }
      if (s.first == a && s.second == b) return false;
    }
  }
  void rehash(std::size_t capacity) {
    std::vector<Slot> bigger(capacity);
    for (const Slot& s : m_slots)
      if (s.first != kEmpty) place(bigger, s.first, s.second);
    m_slots.swap(bigger);
  }

  std::vector<Slot> m_slots;  ///< power-of-two size, at most half full
  std::size_t m_size = 0;
};

}  // namespace orvalis
