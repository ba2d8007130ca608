#include "common/MDialogUtils.h"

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
  return platform::utf8ToAnsi(line);
}

void AppendTabbedLine(const std::string& filePath, const std::vector<std::string>& fields) {
  // The whole line exists before the file is opened, so a failed open writes nothing.
  const std::string line = TabbedLine(fields);
  platform::appendToFile(filePath, line);
}

}  // namespace MDialogUtils
