#pragma once
// Parameter names are a few characters and are compared for each mass range of a run: the
// common lengths in one or two loads of each side, instead of a loop or a call of memcmp.

#include <cstdint>
#include <cstring>
#include <string>

namespace host::sim {

/// The first `n` characters of `a` and `b` are the same.
inline bool sameShortChars(const char* a, const char* b, std::size_t n) {
  const auto load16 = [](const char* p) { uint16_t v; std::memcpy(&v, p, 2); return v; };
  const auto load32 = [](const char* p) { uint32_t v; std::memcpy(&v, p, 4); return v; };
  const auto load64 = [](const char* p) { uint64_t v; std::memcpy(&v, p, 8); return v; };
  switch (n) {
    case 0: return true;
    case 1: return a[0] == b[0];
    case 2: return load16(a) == load16(b);
    case 3: return load16(a) == load16(b) && a[2] == b[2];
    default: break;
  }
  // Two loads that overlap cover every length from 4 to 16.
  if (n <= 8) return ((load32(a) ^ load32(b)) | (load32(a + n - 4) ^ load32(b + n - 4))) == 0;
  if (n <= 16) return ((load64(a) ^ load64(b)) | (load64(a + n - 8) ^ load64(b + n - 8))) == 0;
  return std::memcmp(a, b, n) == 0;
}

/// `a` and `b` hold the same name.
inline bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && sameShortChars(a.data(), b.data(), a.size());
}

}  // namespace host::sim
