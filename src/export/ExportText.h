#pragma once
// Text as every export writes it: valid UTF-8 on one line, whatever a name or a table held.

#include <string>
#include <string_view>

namespace orvalis {

/// Appends `text` to `out` as valid UTF-8 without control characters: a control character (TAB
/// and line ends among them, which would split a TSV row, a CSV record or come back from an XML
/// attribute as a line break) becomes a blank, a byte that starts no valid UTF-8 character (a name
/// given in another encoding) becomes U+FFFD, and so do U+FFFE and U+FFFF, which TraML cannot hold.
void AppendExportText(std::string& out, std::string_view text);

/// The same, as a new text.
std::string ExportText(std::string_view text);

}  // namespace orvalis
