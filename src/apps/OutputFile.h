#pragma once
// An output file a command names (orvalis-mrm's --output, velmora's --plot): standard output
// itself, a FIFO or device (a pipe, /dev/stdout) written straight, or a file replaced whole. Both
// programs use it.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace apps {

/// Where an output file option sends its bytes.
enum class OutputDestination {
  StandardOutput,  ///< "-", or the very file standard output goes to (/dev/stdout)
  Stream,          ///< a FIFO or character device: written straight, nothing to replace
  File,            ///< replaced whole; a folder or other kind is refused by the replace
};

/// Where a write to `path` goes. @throw platform::Error for a link that another user could have
/// planted (platform::savedFileOf).
OutputDestination outputDestinationOf(const std::string& path);

/// Writes `bytes` straight into the FIFO or device `path`; a regular file put there since it was
/// looked at is replaced whole. @throw platform::Error when the stream cannot be opened or written.
void writeToStream(const std::string& path, std::string_view bytes);

/// The same with bytes that `write` writes into the stream it is given, piece by piece.
void writeToStream(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace apps
