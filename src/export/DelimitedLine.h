#pragma once
// Lines of fields joined by one separator, each line ended by "\n": the frame of the TSV and
// CSV exports (each format quotes or cleans its own fields).

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace orvalis {

class DelimitedLines {
 public:
  explicit DelimitedLines(char separator) : m_separator(separator) {}

  void add(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) m_text += m_separator;
      m_text += fields[i];
    }
    m_text += '\n';
  }
  void add(std::initializer_list<std::string> fields) { add(std::vector<std::string>(fields)); }
  template <std::size_t N>
  void add(const std::array<const char*, N>& fields) {
    add(std::vector<std::string>(fields.begin(), fields.end()));
  }

  /// Everything added so far.
  const std::string& text() const { return m_text; }

 private:
  char m_separator;
  std::string m_text;
};

}  // namespace orvalis
