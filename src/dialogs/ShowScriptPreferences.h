#pragma once
// Opens the preferences dialog.

class QWidget;

namespace orvalis {

/// Creates and loads ScriptPreferences and shows it modally; returns when it closes.
/// Loading failures (preferences, registry) pass to the caller as platform::Error.
void ShowScriptPreferences(QWidget* owner = nullptr);

}  // namespace orvalis
