#pragma once
// Small file and path routines shared by the dialogs, the settings and the editor.

#include <string>
#include <vector>

namespace MDialogUtils {

/// The path separator of this platform ("/" on Linux; a Windows build would use "\").
inline constexpr char kPathSeparator = '/';

/// True when the length of the file can be read; false for any failure (missing file or folder,
/// empty or malformed path, a folder). Never fails.
bool FileExists(const std::string& filePath) noexcept;

/// The leading part of path up to and including its last separator; "" when there is none.
std::string GetPathDirectory(const std::string& path);

/// One line of the plug-in's text files, still UTF-8: the fields joined by TAB, CR LF at the
/// end. No quoting, no trimming. A whole file of such lines goes to disk through
/// platform::encodeTextFile.
std::string TabbedLine(const std::vector<std::string>& fields);

/// Appends TabbedLine(fields) to the file, creating it when missing, in the file's own encoding:
/// Windows-1252, or UTF-8 when the file opens with the UTF-8 byte-order mark. A new file whose
/// line Windows-1252 cannot hold starts with the mark; an ANSI file that cannot hold the line is
/// rewritten whole as UTF-8 with the mark (atomically), so no character becomes another.
/// Nothing is written when the file cannot be opened, and it is never left open.
/// @throw Error (platform file failures)
void AppendTabbedLine(const std::string& filePath, const std::vector<std::string>& fields);

}  // namespace MDialogUtils
