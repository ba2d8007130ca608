#pragma once
// The host's "Velmora.DelimitedTextReader": a tab-separated text file, read whole, line by line.
//
// OpenFile reads the file at once (Windows-1252 converted to UTF-8, or UTF-8 after a UTF-8
// byte-order mark), a regular file within the text files' size limit. Lines end as the plug-in's own
// reader ends them: with CR LF, or in a file without any CR LF with LF, or in one without either
// with CR; a line end at the very end of the file does not start another line. ReadLine splits
// the next line at every TAB, keeping empty fields, so "a<TAB>b<TAB>" gives "a", "b", "" and an
// empty line gives one empty field. AtEnd is -1 once the last line has been read (at once for an
// empty file), 0 before. A ReadLine past the end gives one empty field and AtEnd stays -1.
// The fields view the file's text and share it: they outlive the next line and the close.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/DelimitedTextReader.h"

namespace host::sim {

class TextReader final : public host::DelimitedTextReader {
 public:
  /// @throw Error: the platform's file failures (missing file, a folder, no permission, ...).
  void OpenFile(const std::string& path) override;
  /// @throw Error 5 when no file is open.
  platform::Fields ReadLine() override;
  int32_t AtEnd() override;
  void CloseFile() override;

 private:
  bool m_open = false;
  std::shared_ptr<const std::string> m_text;  ///< the file, UTF-8
  std::vector<std::size_t> m_lines;  ///< where each line starts in m_text, and where the text ends
  std::size_t m_lineEnd = 0;         ///< the length of the line end
  std::size_t m_next = 0;            ///< index of the next line to give
};

}  // namespace host::sim
