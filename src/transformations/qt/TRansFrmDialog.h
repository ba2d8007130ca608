#pragma once
// Opens the bio-transformation editor.

class QWidget;

namespace orvalis {

/// Shows the editor TRansFrm modally, owned by `owner`; returns when it closes.
void ShowTRansFrm(QWidget* owner);

}  // namespace orvalis
