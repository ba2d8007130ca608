#pragma once
// The line end of a text file, for the readers of the plug-in's tab-separated files.

#include <string_view>

namespace platform {

/// The line end a text uses: CR LF when it holds one anywhere; otherwise LF, otherwise CR, as a
/// file saved by an editor of another system ends its lines. A lone CR or LF in a CR LF text is
/// ordinary text; so is a lone CR in an LF text.
inline std::string_view lineBreakOf(std::string_view text) noexcept {
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  if (text.find('\n') != std::string_view::npos) return "\n";
  if (text.find('\r') != std::string_view::npos) return "\r";
  return "\r\n";
}

}  // namespace platform
