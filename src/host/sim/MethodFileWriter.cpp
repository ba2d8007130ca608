// Saving a method: the documented layout written straight from the method objects, without a
// JSON tree in between. Numbers and texts go through the same formatting as nlohmann's dump(), so
// the bytes are those of a tree dumped with the one-line rule (tests/host/data/layout.dam).

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/MethodFile.h"

namespace host::sim {
namespace {

using Json = nlohmann::ordered_json;

// An object that nests at most this deep is written on one line (a mass range with its
// parameters, an inclusion entry, the instrument); arrays only when empty.
constexpr int kInlineLevels = 3;
// Nesting depths are only ever compared with kInlineLevels, so counting stops above it.
constexpr int kDeepEnough = kInlineLevels + 1;
// The indent of a value written on one line.
constexpr int kOneLine = -1;

// Depth as nlohmann counts structure: a scalar 0, an empty array or object 1, else one more than
// its deepest member.
int jsonDepth(const Json& v) {
  if (!v.is_structured()) return 0;
  int deepest = 0;
  for (const auto& child : v) {
    deepest = std::max(deepest, jsonDepth(child));
    if (deepest + 1 >= kDeepEnough) break;
  }
  return deepest + 1;
}

template <class Items, class Depth>
int arrayDepth(const Items& items, Depth depthOf) {
  int deepest = 0;
  for (const auto& item : items) {
    deepest = std::max(deepest, depthOf(*item));
    if (deepest + 1 >= kDeepEnough) break;
  }
  return deepest + 1;
}

int rangeDepth(const MassRange& r) { return r.table->parameters.empty() ? 2 : 3; }

int experimentDepth(const Experiment& e) {
  return 1 + std::max(rangeDepth(*e.templ), arrayDepth(e.ranges, rangeDepth));
}

int idaDepth(const IdaCriteria& ida) {
  int criteria = 0;
  for (const auto& [code, value] : ida.criteria) criteria = std::max(criteria, jsonDepth(value));
  int deepest = criteria + 1;
  if (const auto* withList = dynamic_cast<const IdaCriteriaWithList*>(&ida))
    deepest = std::max(deepest, withList->entries.empty() ? 1 : 3);  // [{"mass":..,"values":[..]}]
  return deepest + 1;
}

int periodDepth(const Period& p) {
  int deepest = arrayDepth(p.experiments, experimentDepth);
  if (const auto* ida = dynamic_cast<const IdaPeriod*>(&p)) deepest = std::max(deepest, idaDepth(*ida->ida));
  return deepest + 1;
}

// Members the loader keeps apart from a device's kept ones; a copy in `extra` is never written.
bool isOwnMember(const std::string& key, const MsMethod* ms) {
  return key == "kind" || (ms && (key == "periods" || key == "polarity"));
}

int deviceDepth(const DeviceMethod& d) {
  int deepest = 0;
  const auto* ms = dynamic_cast<const MsMethod*>(&d);
  for (auto it = d.extra.begin(); it != d.extra.end(); ++it)
    if (!isOwnMember(it.key(), ms)) deepest = std::max(deepest, jsonDepth(it.value()));
  if (ms) deepest = std::max(deepest, arrayDepth(ms->periods, periodDepth));
  return deepest + 1;
}

int methodDepth(const AcqMethod& m) { return 1 + std::max(2, arrayDepth(m.devices, deviceDepth)); }

// The digits of a double with a short decimal form, or false when Grisu2 must find them. Grisu2
// gives the fewest digits within the value's rounding interval (narrowed by its arithmetic's
// error, far below 1% of the interval), and of those the nearest to the value. Here the number
// of decimals k grows until an integer lies within 0.49 of the interval's width (an ulp, times
// 10^k) of value * 10^k: that integer is inside Grisu2's interval, an integer of fewer decimals
// would have been too (the same number with fewer trailing zeros), and it is the only one (the
// products stay below 2^52, so the interval is narrower than one). A power of two, whose
// interval reaches less far below it, is left to Grisu2.
bool shortDecimalDigits(double value, uint64_t& digits, int& decimals) {
  constexpr double kTwo52 = 4503599627370496.0;
  const auto bits = std::bit_cast<uint64_t>(value);
  if ((bits & ((uint64_t{1} << 52) - 1)) == 0) return false;
  const double ulp = std::bit_cast<double>(bits + 1) - value;
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  for (int k = 0; k < static_cast<int>(std::size(kPowers)); ++k) {
    const double p = kPowers[k];
    const double scaled = value * p;
    if (!(scaled < kTwo52)) return false;
    const double m = (scaled + kTwo52) - kTwo52;  // the nearest integer (adding 2^52 rounds)
    if (std::fabs(std::fma(value, p, -m)) <= 0.49 * (ulp * p)) {
      digits = static_cast<uint64_t>(m);
      decimals = k;
      return true;
    }
  }
  return false;
}

}  // namespace

char* jsonNumberText(char* first, double value) {
  // As nlohmann::detail::to_chars: the sign, zero, then the digits laid out by its format_buffer.
  if (std::signbit(value)) {
    value = -value;
    *first++ = '-';
  }
  if (value == 0) {
    std::memcpy(first, "0.0", 3);
    return first + 3;
  }
  uint64_t digits = 0;
  int decimals = 0;
  if (!shortDecimalDigits(value, digits, decimals)) {
    int length = 0, exponent = 0;
    nlohmann::detail::dtoa_impl::grisu2(first, length, exponent, value);
    return nlohmann::detail::dtoa_impl::format_buffer(first, length, exponent, -4, 15);
  }
  while (decimals > 0 && digits % 10 == 0) {
    digits /= 10;
    --decimals;
  }
  char* end = std::to_chars(first, first + 17, digits).ptr;
  // The layouts of format_buffer that a run's numbers take, written in place: a whole number of
  // at most 15 digits, digits around a point, and "0." with at most three zeros before them.
  // The digits are at most 16, so a fixed move of 16 bytes shifts any of them.
  constexpr int kMove = 16;
  const int length = static_cast<int>(end - first);
  const int point = length - decimals;
  if (decimals == 0 && length <= 15) {
    std::memcpy(end, ".0", 2);
    return end + 2;
  }
  if (decimals > 0 && point > 0) {
    char tail[kMove];
    std::memcpy(tail, first + point, kMove);
    first[point] = '.';
    std::memcpy(first + point + 1, tail, kMove);
    return end + 1;
  }
  if (decimals > 0 && point > -4) {
    char all[kMove];
    std::memcpy(all, first, kMove);
    std::memcpy(first, "0.000", 5);
    std::memcpy(first + 2 - point, all, kMove);
    return first + 2 - point + length;
  }
  int exponent = -decimals;
  while (digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
  end = std::to_chars(first, first + 17, digits).ptr;
  return nlohmann::detail::dtoa_impl::format_buffer(first, static_cast<int>(end - first), exponent, -4, 15);
}

namespace {

// Small tables of the texts of numbers already written in this document: a run's ranges repeat
// their dwell time, middle mass, parameter values and limits, and many of their masses. Each text
// is kept in a fixed room, so that a hit is copied in one move of kRoom bytes.
template <class Bits>
class NumberTexts {
 public:
  /// Room of a text: dump()'s longest number, "-1.2345678901234567e+308", is 24 characters.
  static constexpr std::size_t kRoom = 32;
  struct Entry {
    Bits bits{};
    uint8_t length = 0;  ///< 0: unused
    char text[kRoom];
  };
  /// The stored text of `bits`, or nullptr.
  const Entry* find(Bits bits) const {
    const Entry& e = m_entries[slot(bits)];
    return e.length != 0 && e.bits == bits ? &e : nullptr;
  }
  void store(Bits bits, std::string_view text) {
    if (text.empty() || text.size() > kRoom) return;
    Entry& e = m_entries[slot(bits)];
    e.bits = bits;
    e.length = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), e.text);
  }

 private:
  static constexpr int kSlotBits = 8;
  static std::size_t slot(Bits bits) {
    return static_cast<std::size_t>((static_cast<uint64_t>(bits) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }
  Entry m_entries[1u << kSlotBits];
};

// The texts of parameters already written in this document: the ranges of a run share their
// other parameters and hold only a few collision energies, so most parameters are one copy.
class ParameterTexts {
 public:
  bool find(const Parameter& p, std::string_view& text) const {
    const Entry& e = m_entries[slot(p)];
    if (e.textLength == 0 || !same(e, p)) return false;
    text = std::string_view(e.text, e.textLength);
    return true;
  }
  void store(const Parameter& p, std::string_view text) {
    if (p.name.size() > kLongestName || text.size() > kLongestText) return;
    Entry& e = m_entries[slot(p)];
    e.start = std::bit_cast<uint32_t>(p.start);
    e.stop = std::bit_cast<uint32_t>(p.stop);
    e.min = std::bit_cast<uint32_t>(p.min);
    e.max = std::bit_cast<uint32_t>(p.max);
    e.nameLength = static_cast<uint8_t>(p.name.size());
    std::copy(p.name.begin(), p.name.end(), e.name);
    e.textLength = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), e.text);
  }

 private:
  static constexpr int kSlotBits = 6;
  static constexpr std::size_t kLongestName = 15;
  static constexpr std::size_t kLongestText = 200;
  struct Entry {
    uint32_t start = 0, stop = 0, min = 0, max = 0;  ///< the values' bits
    uint8_t nameLength = 0;
    uint8_t textLength = 0;  ///< 0: unused
    char name[kLongestName];
    char text[kLongestText];
  };
  static bool sameName(const Entry& e, const std::string& name) {
    return std::string_view(e.name, e.nameLength) == name;
  }
  static bool same(const Entry& e, const Parameter& p) {
    return e.start == std::bit_cast<uint32_t>(p.start) && e.stop == std::bit_cast<uint32_t>(p.stop) &&
           e.min == std::bit_cast<uint32_t>(p.min) && e.max == std::bit_cast<uint32_t>(p.max) &&
           sameName(e, p.name);
  }
  static std::size_t slot(const Parameter& p) {
    uint64_t h = (static_cast<uint64_t>(std::bit_cast<uint32_t>(p.start)) << 32) ^ std::bit_cast<uint32_t>(p.max);
    h ^= static_cast<uint64_t>(std::bit_cast<uint32_t>(p.stop)) * 0x9E3779B97F4A7C15ull;
    h ^= p.name.size() + (p.name.empty() ? 0u : static_cast<unsigned char>(p.name[0]) * 131u);
    return static_cast<std::size_t>((h * 0xC4CEB9FE1A85EC53ull) >> (64 - kSlotBits));
  }
  Entry m_entries[1u << kSlotBits];
};

// A string written through a pointer: room is made in large steps and kept from one document to
// the next, so that the many short pieces of a document cost a copy each, not a string append.
class Text {
 public:
  /// Writes into `room` from `start` on; bytes beyond what is written are spare room.
  Text(std::string& room, std::size_t start) : m_s(room) {
    if (m_s.size() < start + kStep) m_s.resize(start + kStep);
    m_p = m_s.data() + start;
    m_end = m_s.data() + m_s.size();
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  /// Where the next character goes, counted from the start of the room.
  std::size_t size() const { return static_cast<std::size_t>(m_p - m_s.data()); }
  std::string_view since(std::size_t start) const { return std::string_view(m_s.data() + start, size() - start); }
  /// Room for `n` more characters at the returned position; advance() past what was written.
  [[gnu::always_inline]] char* room(std::size_t n) {
    if (static_cast<std::size_t>(m_end - m_p) < n) [[unlikely]] grow(n);
    return m_p;
  }
  void advance(char* to) { m_p = to; }

  // Inlined everywhere: a piece is mostly a literal of a few characters, copied in one move.
  [[gnu::always_inline]] Text& operator+=(char c) {
    *room(1) = c;
    ++m_p;
    return *this;
  }
  template <std::size_t N>
  [[gnu::always_inline]] Text& operator+=(const char (&literal)[N]) {
    std::memcpy(room(N - 1), literal, N - 1);
    m_p += N - 1;
    return *this;
  }
  Text& operator+=(std::string_view v) {
    std::memcpy(room(v.size()), v.data(), v.size());
    m_p += v.size();
    return *this;
  }
  void append(std::size_t n, char c) {
    std::memset(room(n), c, n);
    m_p += n;
  }

 private:
  static constexpr std::size_t kStep = 64 * 1024;
  void grow(std::size_t n) {
    const std::size_t used = size();
    m_s.resize(std::max(m_s.size() * 2, used + n + kStep));
    m_p = m_s.data() + used;
    m_end = m_s.data() + m_s.size();
  }
  std::string& m_s;
  char* m_p = nullptr;
  char* m_end = nullptr;
};

// The text of the last range's dwell time and parameters, and the values it was made of.
class RangeTail {
 public:
  // Asked for every range: the values' bits are compared together, with one branch.
  bool matches(double dwellTime, const std::vector<std::shared_ptr<Parameter>>& parameters) const {
    const std::size_t n = parameters.size();
    if (!m_valid || std::bit_cast<uint64_t>(dwellTime) != m_dwellTime || n != m_parameters.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const Parameter& p = *parameters[i];
      const Kept& k = m_parameters[i];
      const uint32_t differ = (std::bit_cast<uint32_t>(p.start) ^ k.start) | (std::bit_cast<uint32_t>(p.stop) ^ k.stop) |
                              (std::bit_cast<uint32_t>(p.min) ^ k.min) | (std::bit_cast<uint32_t>(p.max) ^ k.max);
      if (differ != 0 || p.name != k.name) return false;
    }
    return true;
  }
  void keep(double dwellTime, const std::vector<std::shared_ptr<Parameter>>& parameters, std::string_view made) {
    m_valid = true;
    m_dwellTime = std::bit_cast<uint64_t>(dwellTime);
    m_parameters.resize(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      const Parameter& p = *parameters[i];
      m_parameters[i] = {std::bit_cast<uint32_t>(p.start), std::bit_cast<uint32_t>(p.stop),
                         std::bit_cast<uint32_t>(p.min), std::bit_cast<uint32_t>(p.max), p.name};
    }
    text.assign(made);
  }
  std::string text;  ///< ,"dwellTime":...,"parameters":[...]}

 private:
  struct Kept {
    uint32_t start = 0, stop = 0, min = 0, max = 0;  ///< the values' bits
    std::string name;
  };
  bool m_valid = false;
  uint64_t m_dwellTime = 0;
  std::vector<Kept> m_parameters;
};

class MethodWriter {
 public:
  MethodWriter(std::string& room, std::size_t start) : m_out(room, start) {}

  /// The document and its final line feed; returns where the text ends in the room.
  std::size_t document(const AcqMethod& m) {
    method(m);
    m_out += '\n';
    return m_out.size();
  }

 private:
  void method(const AcqMethod& m) {
    Object o(*this, methodDepth(m) <= kInlineLevels ? kOneLine : 0);
    text(o.key("\"format\""), kMethodFormat);
    integer(o.key("\"version\""), kMethodVersion);
    number(o.key("\"duration\""), m.duration);
    instrument(o.key("\"instrument\""), *m.instrument);
    const int at = o.key("\"deviceMethods\"");
    Array devices(*this, at, m.devices.empty());
    for (const auto& d : m.devices) device(devices.item(), *d);
  }

  // Opens an object and writes its members' keys: on one line, or one member per line indented
  // by two blanks more than the object.
  class Object {
   public:
    Object(MethodWriter& w, int indent) : m_w(w), m_indent(indent) {
      if (indent == kOneLine)
        m_w.m_out += '{';
      else
        m_w.m_out += "{\n";
    }
    ~Object() {
      if (m_indent != kOneLine) {
        m_w.m_out += '\n';
        m_w.m_out.append(static_cast<std::size_t>(m_indent), ' ');
      }
      m_w.m_out += '}';
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    /// Writes the separator and `quotedKey`; returns the indent of the member's value.
    int key(std::string_view quotedKey) {
      separate();
      m_w.m_out += quotedKey;
      if (m_indent == kOneLine)
        m_w.m_out += ':';
      else
        m_w.m_out += ": ";
      return inner();
    }
    int keyText(std::string_view key) {
      separate();
      m_w.quoted(key);
      if (m_indent == kOneLine)
        m_w.m_out += ':';
      else
        m_w.m_out += ": ";
      return inner();
    }

   private:
    void separate() {
      if (m_first) {
      } else if (m_indent == kOneLine) {
        m_w.m_out += ',';
      } else {
        m_w.m_out += ",\n";
      }
      m_first = false;
      if (m_indent != kOneLine) m_w.m_out.append(static_cast<std::size_t>(m_indent + 2), ' ');
    }
    int inner() const { return m_indent == kOneLine ? kOneLine : m_indent + 2; }
    MethodWriter& m_w;
    int m_indent;
    bool m_first = true;
  };

  // An array: "[]" when empty, else its items on one line or one per line.
  class Array {
   public:
    Array(MethodWriter& w, int indent, bool empty) : m_w(w), m_indent(indent), m_empty(empty) {
      if (empty)
        m_w.m_out += "[]";
      else if (indent == kOneLine)
        m_w.m_out += '[';
      else
        m_w.m_out += "[\n";
    }
    ~Array() {
      if (m_empty) return;
      if (m_indent != kOneLine) {
        m_w.m_out += '\n';
        m_w.m_out.append(static_cast<std::size_t>(m_indent), ' ');
      }
      m_w.m_out += ']';
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    /// Writes the separator before the next item; returns the item's indent.
    int item() {
      if (m_first) {
      } else if (m_indent == kOneLine) {
        m_w.m_out += ',';
      } else {
        m_w.m_out += ",\n";
      }
      m_first = false;
      if (m_indent == kOneLine) return kOneLine;
      m_w.m_out.append(static_cast<std::size_t>(m_indent + 2), ' ');
      return m_indent + 2;
    }

   private:
    MethodWriter& m_w;
    int m_indent;
    bool m_empty;
    bool m_first = true;
  };

  // An object at `indent` goes on one line when it nests at most kInlineLevels deep.
  static int layout(int indent, int depth) { return indent == kOneLine || depth <= kInlineLevels ? kOneLine : indent; }

  void instrument(int, const Instrument& i) {
    Object o(*this, kOneLine);
    text(o.key("\"model\""), i.model);
    Object limits(*this, o.key("\"ceLimits\""));
    single(limits.key("\"min\""), i.ceMin);
    single(limits.key("\"max\""), i.ceMax);
  }

  void device(int indent, const DeviceMethod& d) {
    const auto* ms = dynamic_cast<const MsMethod*>(&d);
    Object o(*this, layout(indent, deviceDepth(d)));
    integer(o.key("\"kind\""), d.kind);
    if (ms && ms->polarity) text(o.key("\"polarity\""), *ms->polarity == host::Polarity::Negative ? "negative" : "positive");
    for (auto it = d.extra.begin(); it != d.extra.end(); ++it) {
      if (!isOwnMember(it.key(), ms)) json(o.keyText(it.key()), it.value());
    }
    if (!ms) return;
    Array periods(*this, o.key("\"periods\""), ms->periods.empty());
    for (const auto& p : ms->periods) period(periods.item(), *p);
  }

  void period(int indent, const Period& p) {
    Object o(*this, layout(indent, periodDepth(p)));
    number(o.key("\"duration\""), p.duration);
    {
      Array experiments(*this, o.key("\"experiments\""), p.experiments.empty());
      for (const auto& e : p.experiments) experiment(experiments.item(), *e);
    }
    const auto* idaPeriod = dynamic_cast<const IdaPeriod*>(&p);
    if (!idaPeriod) return;
    const IdaCriteria& ida = *idaPeriod->ida;
    Object io(*this, layout(o.key("\"ida\""), idaDepth(ida)));
    {
      const int at = io.key("\"criteria\"");
      int deepest = 0;
      for (const auto& [code, value] : ida.criteria) deepest = std::max(deepest, jsonDepth(value));
      Object criteria(*this, layout(at, deepest + 1));
      for (const auto& [code, value] : ida.criteria) json(criteria.keyText(std::to_string(code)), value);
    }
    if (const auto* withList = dynamic_cast<const IdaCriteriaWithList*>(&ida)) {
      Array entries(*this, io.key("\"inclusionList\""), withList->entries.empty());
      for (const auto& e : withList->entries) {
        entries.item();
        Object entry(*this, kOneLine);
        number(entry.key("\"mass\""), e.mass);
        Array values(*this, entry.key("\"values\""), false);
        integer(values.item(), e.a);
        integer(values.item(), e.b);
        integer(values.item(), e.c);
      }
    }
  }

  void experiment(int indent, const Experiment& e) {
    Object o(*this, layout(indent, experimentDepth(e)));
    integer(o.key("\"scanType\""), e.scanType);
    o.key("\"template\"");
    massRange(*e.templ);
    const int at = o.key("\"massRanges\"");
    Array ranges(*this, at, e.ranges.empty());
    massRanges(at, e.ranges);
  }

  // Room of a number written through a pointer: what dump() gives its formatter.
  static constexpr std::size_t kNumberRoom = 64;
  // Room of the fixed piece that starts a range's line.
  static constexpr std::size_t kLeadRoom = 64;

  // The items of a range array. A range's line starts with a fixed piece (the separator, the
  // indent and {"q1":), copied in one move; a range whose tail is the last one's is then written
  // through a pointer after asking once for the room of its longest text.
  void massRanges(int indent, const std::vector<std::shared_ptr<MassRange>>& ranges) {
    char lead[kLeadRoom + 2] = {};
    std::size_t length = 0;
    const auto put = [&](std::string_view piece) {
      if (length + piece.size() <= kLeadRoom) std::memcpy(lead + length, piece.data(), piece.size());
      length += piece.size();
    };
    put(indent == kOneLine ? std::string_view(",") : std::string_view(",\n"));
    const std::size_t separator = length;
    if (indent != kOneLine) {
      const std::size_t blanks = static_cast<std::size_t>(indent + 2);
      if (length + blanks <= kLeadRoom) std::memset(lead + length, ' ', blanks);
      length += blanks;
    }
    put("{\"q1\":");
    const bool fits = length <= kLeadRoom;
    bool first = true;
    for (const auto& range : ranges) {
      const MassRange& r = *range;
      const std::size_t skip = first ? separator : 0;
      first = false;
      if (!fits || !m_tail.matches(r.dwellTime, r.table->parameters)) [[unlikely]] {
        if (fits) {
          m_out += std::string_view(lead + skip, length - skip);
        } else {
          if (skip == 0) m_out += std::string_view(lead, separator);
          if (indent != kOneLine) m_out.append(static_cast<std::size_t>(indent + 2), ' ');
          m_out += "{\"q1\":";
        }
        rangeMasses(r);
        rangeTail(r);
        continue;
      }
      const std::string_view tail = m_tail.text;
      char* p = m_out.room(kLeadRoom + 3 * kNumberRoom + 16 + tail.size());
      std::memcpy(p, lead + skip, kLeadRoom);
      p += length - skip;
      p = numberAt(p, r.q1);
      std::memcpy(p, ",\"middle\":", 10);
      p = numberAt(p + 10, r.middle);
      std::memcpy(p, ",\"q3\":", 6);
      p = numberAt(p + 6, r.q3);
      std::memcpy(p, tail.data(), tail.size());
      m_out.advance(p + tail.size());
    }
  }

  // A mass range nests at most three deep, so it is always one line.
  void massRange(const MassRange& r) {
    m_out += "{\"q1\":";
    rangeMasses(r);
    rangeTail(r);
  }

  // A range's masses after its {"q1": and before its tail.
  void rangeMasses(const MassRange& r) {
    number(kOneLine, r.q1);
    m_out += ",\"middle\":";
    number(kOneLine, r.middle);
    m_out += ",\"q3\":";
    number(kOneLine, r.q3);
  }

  // The rest of a range: its dwell time and parameters. Ranges in a row mostly share them (a
  // run's ranges differ in their masses and a few collision energies), so the last one's text
  // is kept with what it was made of and copied when the next range has the same.
  void rangeTail(const MassRange& r) {
    const auto& parameters = r.table->parameters;
    if (m_tail.matches(r.dwellTime, parameters)) {
      m_out += std::string_view(m_tail.text);
      return;
    }
    const std::size_t start = m_out.size();
    m_out += ",\"dwellTime\":";
    number(kOneLine, r.dwellTime);
    m_out += ",\"parameters\":[";
    bool first = true;
    for (const auto& p : parameters) {
      if (!first) m_out += ',';
      first = false;
      parameter(*p);
    }
    m_out += "]}";
    m_tail.keep(r.dwellTime, parameters, m_out.since(start));
  }

  void parameter(const Parameter& p) {
    std::string_view known;
    if (m_parameters.find(p, known)) {
      m_out += known;
      return;
    }
    const std::size_t start = m_out.size();
    m_out += "{\"name\":";
    quoted(p.name);
    m_out += ",\"start\":";
    single(kOneLine, p.start);
    m_out += ",\"stop\":";
    single(kOneLine, p.stop);
    m_out += ",\"min\":";
    single(kOneLine, p.min);
    m_out += ",\"max\":";
    single(kOneLine, p.max);
    m_out += '}';
    m_parameters.store(p, m_out.since(start));
  }

  // A kept member: on one line as dump() writes it, or member by member like the rest.
  void json(int indent, const Json& v) {
    if (indent == kOneLine || !v.is_structured() || v.empty() || (v.is_object() && jsonDepth(v) <= kInlineLevels)) {
      oneLine(v);
      return;
    }
    if (v.is_object()) {
      Object o(*this, indent);
      for (auto it = v.begin(); it != v.end(); ++it) json(o.keyText(it.key()), it.value());
    } else {
      Array a(*this, indent, false);
      for (const auto& item : v) json(a.item(), item);
    }
  }

  // dump() of a value, written piece by piece instead of through a string of its own: a
  // device's kept members are a few short texts, numbers and small arrays in every method.
  void oneLine(const Json& v) {
    switch (v.type()) {
      case Json::value_t::null:
        m_out += "null";
        return;
      case Json::value_t::boolean:
        if (v.get<bool>())
          m_out += "true";
        else
          m_out += "false";
        return;
      case Json::value_t::number_integer:
        integer(kOneLine, v.get<int64_t>());
        return;
      case Json::value_t::number_unsigned: {
        constexpr std::size_t kRoom = 24;
        char* at = m_out.room(kRoom);
        m_out.advance(std::to_chars(at, at + kRoom, v.get<uint64_t>()).ptr);
        return;
      }
      case Json::value_t::number_float:
        number(kOneLine, v.get<double>());
        return;
      case Json::value_t::string:
        quoted(v.get_ref<const std::string&>());
        return;
      case Json::value_t::array: {
        m_out += '[';
        bool first = true;
        for (const auto& item : v) {
          if (!first) m_out += ',';
          first = false;
          oneLine(item);
        }
        m_out += ']';
        return;
      }
      case Json::value_t::object: {
        m_out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
          if (!first) m_out += ',';
          first = false;
          quoted(it.key());
          m_out += ':';
          oneLine(it.value());
        }
        m_out += '}';
        return;
      }
      default:
        m_out += v.dump();  // binary values and the like, which a method file never holds
        return;
    }
  }

  void integer(int, int64_t v) {
    constexpr std::size_t kRoom = 24;
    char* at = m_out.room(kRoom);
    m_out.advance(std::to_chars(at, at + kRoom, v).ptr);
  }

  // dump()'s own shortest form (nlohmann's Grisu2, "1.0" for whole numbers, "1e+16"); it is not
  // always the shortest decimal, so only this formatter gives the same bytes.
  void number(int, double v) { m_out.advance(numberAt(m_out.room(kNumberRoom), v)); }

  // The number's text at `at`, which has kNumberRoom characters of room; returns its end.
  char* numberAt(char* at, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    if (const auto* known = m_doubles.find(bits)) {
      std::memcpy(at, known->text, sizeof known->text);
      return at + known->length;
    }
    if (!std::isfinite(v)) {
      std::memcpy(at, "null", 4);  // what dump() writes; the method objects refuse such values
      return at + 4;
    }
    char* end = jsonNumberText(at, v);
    m_doubles.store(bits, std::string_view(at, static_cast<std::size_t>(end - at)));
    return end;
  }

  void single(int, float v) {
    const auto bits = std::bit_cast<uint32_t>(v);
    if (const auto* known = m_singles.find(bits)) {
      char* at = m_out.room(sizeof known->text);
      std::memcpy(at, known->text, sizeof known->text);
      m_out.advance(at + known->length);
      return;
    }
    const std::size_t start = m_out.size();
    number(kOneLine, decimalOfFloat(v));
    m_singles.store(bits, m_out.since(start));
  }

  void text(int, std::string_view s) { quoted(s); }

  // Plain ASCII is copied; anything dump() would escape or check (quotes, controls, bytes of
  // UTF-8 sequences) goes through dump() itself, with its escapes and its refusal of bad UTF-8.
  void quoted(std::string_view s) {
    for (const char c : s) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') {
        m_out += Json(std::string(s)).dump();
        return;
      }
    }
    m_out += '"';
    m_out += s;
    m_out += '"';
  }

  Text m_out;
  RangeTail m_tail;
  NumberTexts<uint64_t> m_doubles;
  NumberTexts<uint32_t> m_singles;
  ParameterTexts m_parameters;
};

}  // namespace

void appendMethodText(const AcqMethod& method, std::string& out) {
  const std::size_t start = out.size();
  try {
    out.resize(MethodWriter(out, start).document(method));
  } catch (...) {
    out.resize(start);
    throw;
  }
}

std::string_view writeMethodText(const AcqMethod& method, std::string& room) {
  // The writer may grow `room`: its data is looked at only once the text is written.
  const std::size_t length = MethodWriter(room, 0).document(method);
  return std::string_view(room.data(), length);
}

std::string methodToJsonText(const AcqMethod& method) {
  std::string out;
  appendMethodText(method, out);
  return out;
}

}  // namespace host::sim
