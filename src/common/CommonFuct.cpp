#include "common/CommonFuct.h"

#include "common/MDialogUtils.h"
#include "platform/Toolkit.h"

namespace CommonFuct {

void ShowErrorMessage(const std::string& prompt) noexcept {
  // The error box is the last stop of a failure; nothing may escape from it.
  try {
    platform::toolkit().showMessage(std::string(kScriptTitle) + " Error", prompt);
  } catch (...) {
  }
}

void AppendLabelValueLine(const std::string& label, const std::string& value, const std::string& filePath) {
  MDialogUtils::AppendTabbedLine(filePath, {label, value});
}

}  // namespace CommonFuct
