#pragma once
// The fields of one line of a tab-separated text file, numbered from 1.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/ErrorTable.h"

namespace platform {

/// A field array whose first index is 1 and whose last index is count().
class Fields {
 public:
  Fields() = default;
  explicit Fields(std::vector<std::string> values) : m_values(std::move(values)) {}

  /// Number of fields; the last index.
  std::size_t count() const noexcept { return m_values.size(); }
  /// Field `index` (1-based). @throw Error 9 (subscript out of range) outside 1..count().
  const std::string& at(std::size_t index) const {
    if (index < 1 || index > m_values.size()) throw makeError(Failure::OutOfRange);
    return m_values[index - 1];
  }
  /// Field `index` (1-based), or the empty text when the line has no such field.
  const std::string& get(std::size_t index) const {
    static const std::string none;
    return (index >= 1 && index <= m_values.size()) ? m_values[index - 1] : none;
  }
  const std::vector<std::string>& values() const noexcept { return m_values; }
  std::vector<std::string>& values() noexcept { return m_values; }

 private:
  std::vector<std::string> m_values;
};

}  // namespace platform
