#pragma once
// The one error box of the plug-in, and the label-value line of the settings file.

#include <string>

namespace CommonFuct {

/// The script's title, shown in every window and error box (two blanks before "Methods").
inline constexpr const char* kScriptTitle = "Build IDA/MRM  Methods for Bio-Transformations";

/// The modal error box: text `prompt`, title kScriptTitle + " Error", one OK button, no icon.
/// Never fails.
void ShowErrorMessage(const std::string& prompt) noexcept;

/// Appends the line label TAB value CR LF to the file (AppendTabbedLine). @throw Error
void AppendLabelValueLine(const std::string& label, const std::string& value, const std::string& filePath);

}  // namespace CommonFuct
