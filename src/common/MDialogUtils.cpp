#include "common/MDialogUtils.h"

#include <algorithm>

#include "platform/AnsiText.h"
#include "platform/FileIO.h"

namespace MDialogUtils {

bool FileExists(const std::string& filePath) noexcept {
  if (filePath.empty()) return false;
  try {
    (void)platform::fileLength(filePath);
    return true;
  } catch (...) {
    return false;
  }
}

std::string GetPathDirectory(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (path[i - 1] == kPathSeparator) return path.substr(0, i);
  return {};
}

std::string TabbedLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    line += fields[i];
    if (i + 1 < fields.size()) line += '\t';
  }
  line += "\r\n";
  return line;
}

void AppendTabbedLine(const std::string& filePath, const std::vector<std::string>& fields) {
  // The whole line exists before the file is opened, so a failed open writes nothing.
  const std::string line = TabbedLine(fields);
  const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Plain ASCII is the same bytes in either encoding of the file.
  if (ascii) return platform::appendToFile(filePath, line);

  const std::string old = FileExists(filePath) ? platform::readWholeFile(filePath) : std::string();
  if (old.empty()) return platform::appendToFile(filePath, platform::encodeTextFile(line));
  if (platform::startsWithUtf8Bom(old)) return platform::appendToFile(filePath, line);
  const std::string ansi = platform::encodeTextFile(line);
  if (!platform::startsWithUtf8Bom(ansi)) return platform::appendToFile(filePath, ansi);
  platform::replaceFileAtomically(filePath, platform::encodeTextFile(platform::ansiToUtf8(old) + line));
}

}  // namespace MDialogUtils
