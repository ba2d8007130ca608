#pragma once
// Lines of fields joined by one separator, each line ended by "\n", written to a stream in pieces:
// the frame of the TSV and CSV exports (each format quotes or cleans its own fields).

#include <ostream>
#include <string>
#include <string_view>

#include "export/ExportText.h"

namespace orvalis {

class DelimitedLines {
 public:
  DelimitedLines(std::ostream& out, char separator) : m_out(out), m_separator(separator) { m_text.reserve(kPiece + 4096); }

  /// A field as it is (a number, a name already made export text or quoted).
  void field(std::string_view text) {
    separate();
    m_text += text;
  }
  /// A field of names: export text (ExportText).
  void textField(std::string_view text) {
    separate();
    AppendExportText(m_text, text);
  }
  /// The text of the line so far, to append to its last field.
  std::string& text() { return m_text; }
  /// Ends the line; the lines so far go out once they fill a piece.
  void endLine() {
    m_text += '\n';
    m_first = true;
    if (m_text.size() >= kPiece) flush();
  }
  template <class Names>
  void line(const Names& names) {
    for (const auto& name : names) field(name);
    endLine();
  }
  /// Writes what is left; the stream's own state tells of a failed write.
  void flush() {
    m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
    m_text.clear();
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  void separate() {
    if (!m_first) m_text += m_separator;
    m_first = false;
  }

  std::ostream& m_out;
  char m_separator;
  bool m_first = true;
  std::string m_text;
};

}  // namespace orvalis
