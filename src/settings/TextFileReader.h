#pragma once
// Reads one of the plug-in's tab-separated text files: the whole file at once, then line by line.

#include <memory>
#include <string>
#include <string_view>

#include "platform/Fields.h"

namespace orvalis {

class TextFileReader {
 public:
  /// Loads the whole file (ANSI converted to UTF-8, or UTF-8 after its byte-order mark) and
  /// starts at its first line. Lines end with CR LF; a file without any CR LF ends them with LF,
  /// one without either with CR (as another system's editor saves it). Only a regular file of at
  /// most platform::kMaxTextFileBytes is read.
  /// @throw Error 44 "The file could not be read." for an empty file (or one holding only the
  /// byte-order mark); the platform's file failures (file not found, path not found, permission
  /// denied, not a regular file, too large, ...) otherwise.
  void SetFile(const std::string& filePath);
  /// True while unread text remains.
  bool MoreLines() const;
  /// The fields of the next line (split at TAB, numbered from 1, at least one field).
  /// @throw Error 1 "There are no more lines in the text file." after the last line.
  /// The fields view the file's text and share it: they outlive the next line and the reader.
  platform::Fields ReadNextLine();

 private:
  static platform::Fields convertedFields(std::string_view line);

  std::shared_ptr<const std::string> m_content;  ///< the whole text of the file
  std::size_t m_position = 0;  ///< 0-based index of the first character of the next unread line
  bool m_utf8 = false;         ///< the file is UTF-8 (it opened with the byte-order mark)
  char m_lineEnd = '\r';       ///< the line end: '\r' for CR LF, else the lone '\n' or '\r' the file uses
  bool m_crLf = true;          ///< lines end with CR LF
};

}  // namespace orvalis
