#include "platform/Toolkit.h"

#include <iostream>
#include <utility>

namespace platform {
namespace {

class ConsoleToolkit final : public Toolkit {
 public:
  void showMessage(const std::string& title, const std::string& text) override {
    std::cerr << title << ": " << text << '\n';
  }
  void showPlainMessage(const std::string& text) override { std::cerr << text << '\n'; }
  std::string openFileDialog(const FileDialogRequest&) override { return {}; }
  void processPendingMessages() override {}
  short keyState(int) override { return 0; }
};

std::shared_ptr<Toolkit>& installed() {
  static std::shared_ptr<Toolkit> kit;
  return kit;
}

}  // namespace

Toolkit& toolkit() {
  static ConsoleToolkit console;
  auto& kit = installed();
  return kit ? *kit : console;
}

std::shared_ptr<Toolkit> setToolkit(std::shared_ptr<Toolkit> kit) { return std::exchange(installed(), std::move(kit)); }

}  // namespace platform
