#pragma once
// Lines of fields joined by one separator, each line ended by "\n", written to a stream in pieces:
// the frame of the TSV and CSV exports (each format quotes or cleans its own fields).

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "export/ExportText.h"
#include "export/TransitionList.h"

namespace orvalis {

class DelimitedLines {
 public:
  DelimitedLines(std::ostream& out, char separator) : m_out(out), m_separator(separator) {
    m_text.resize(kPiece + kSlack);
  }

  /// A field as it is (a number, a name already made export text or quoted).
  void field(std::string_view text) {
    char* p = open(text.size());
    // An empty view may hold no pointer at all, which memcpy must not be given.
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    close(p + text.size());
  }
  /// A number as every export writes it (ExportNumber).
  void number(double value) { close(WriteExportNumber(open(kMaxExportNumber), value)); }
  /// A whole number.
  void integer(int value) { close(WriteExportInteger(open(kMaxExportInteger), value)); }
  /// A field of names: export text (ExportText).
  void textField(std::string_view text) { close(WriteExportText(open(kExportTextGrowth * text.size()), text)); }
  /// Starts a field written through pointers: room for `n` bytes at the returned pointer.
  char* open(std::size_t n) {
    char* p = reserve(n + 1);
    if (!m_first) *p++ = m_separator;
    m_first = false;
    return p;
  }
  /// Ends the field opened last at `end`.
  void close(const char* end) { m_used = static_cast<std::size_t>(end - m_text.data()); }
  /// Ends the line; the lines so far go out once they fill a piece.
  void endLine() {
    *reserve(1) = '\n';
    ++m_used;
    m_first = true;
    if (m_used >= kPiece) flush();
  }
  template <class Names>
  void line(const Names& names) {
    for (const auto& name : names) field(name);
    endLine();
  }
  /// Writes what is left; the stream's own state tells of a failed write.
  void flush() {
    m_out.write(m_text.data(), static_cast<std::streamsize>(m_used));
    m_used = 0;
  }

 private:
  // The text is a buffer of fixed size written through pointers, not a string appended to:
  // bench_exports spent a third of the text formats' writing in the string's calls per field.
  static constexpr std::size_t kPiece = 64 * 1024;
  static constexpr std::size_t kSlack = 4096;
  /// Room for `n` more bytes at the end of the text.
  char* reserve(std::size_t n) {
    if (m_used + n > m_text.size()) m_text.resize(m_used + n + kSlack);
    return m_text.data() + m_used;
  }

  std::ostream& m_out;
  char m_separator;
  bool m_first = true;
  std::string m_text;
  std::size_t m_used = 0;
};

}  // namespace orvalis
