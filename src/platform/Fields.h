#pragma once
// The fields of one line of a tab-separated text file, numbered from 1.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ErrorTable.h"

namespace platform {

/// A field array whose first index is 1 and whose last index is count().
///
/// The fields are either texts of their own, or views into the whole text of the file the line
/// came from, which the fields then share: a reader hands out a line without a copy of its
/// fields, and the views stay valid as long as any copy of the fields lives, whatever the reader
/// does next (the next line, another file, its close). A view of a text of its own (a converted
/// line) lives only as long as that object, not moved from: keep a copy of it where it must last.
class Fields {
 public:
  Fields() = default;
  explicit Fields(std::vector<std::string> values) : m_owned(std::move(values)), m_count(m_owned.size()) {}
  /// No fields yet; add() appends views into `text`.
  explicit Fields(std::shared_ptr<const std::string> text) noexcept : m_text(std::move(text)) {}

  /// Appends a field: a view into the text given to the constructor (or an empty view).
  void add(std::string_view field) {
    if (m_count < kInline) m_inline[m_count] = field;
    else m_more.push_back(field);
    ++m_count;
  }

  /// Number of fields; the last index.
  std::size_t count() const noexcept { return m_count; }
  /// Field `index` (1-based). @throw Error 9 (subscript out of range) outside 1..count().
  std::string_view at(std::size_t index) const {
    if (index < 1 || index > m_count) throw makeError(Failure::OutOfRange);
    return field(index - 1);
  }
  /// Field `index` (1-based), or the empty text when the line has no such field.
  std::string_view get(std::size_t index) const noexcept {
    return (index >= 1 && index <= m_count) ? field(index - 1) : std::string_view();
  }
  /// Copies of all fields, in order.
  std::vector<std::string> values() const {
    std::vector<std::string> out;
    out.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i) out.emplace_back(field(i));
    return out;
  }

 private:
  // A line of the plug-in's tables has six fields; more go to m_more.
  static constexpr std::size_t kInline = 8;

  std::string_view field(std::size_t i) const noexcept {
    if (!m_owned.empty()) return m_owned[i];
    return i < kInline ? m_inline[i] : m_more[i - kInline];
  }

  std::shared_ptr<const std::string> m_text;  ///< what the views point into
  std::vector<std::string> m_owned;           ///< the fields, when they are texts of their own
  std::array<std::string_view, kInline> m_inline{};
  std::vector<std::string_view> m_more;
  std::size_t m_count = 0;
};

/// Calls onField with each field of `line` split at every TAB, in order: "a<TAB>b<TAB>" gives "a",
/// "b", "", and an empty line one empty field. The fields are views into `line`.
template <class OnField>
void splitAtTabs(std::string_view line, OnField&& onField) {
  for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t')) {
    onField(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  onField(line);
}

}  // namespace platform
