#include "common/CommonFuct.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/RecordingToolkit.h"

namespace {

const std::string kErrorTitle = "Build IDA/MRM  Methods for Bio-Transformations Error";

TEST(CommonFuct, ErrorBoxShowsThePromptUnderTheScriptTitle) {
  auto kit = std::make_shared<test::RecordingToolkit>();
  test::ScopedToolkit scope(kit);
  CommonFuct::ShowErrorMessage("Parent mass must be a number.");
  CommonFuct::ShowErrorMessage("");  // still shown, with its title
  ASSERT_EQ(kit->messages.size(), 2u);
  EXPECT_EQ(kit->messages[0].title, kErrorTitle);
  EXPECT_EQ(kit->messages[0].text, "Parent mass must be a number.");
  EXPECT_EQ(kit->messages[1].title, kErrorTitle);
  EXPECT_EQ(kit->messages[1].text, "");
  EXPECT_TRUE(kit->plainMessages.empty());
}

TEST(CommonFuct, ErrorBoxNeverPassesAFailureOn) {
  struct Failing : test::RecordingToolkit {
    void showMessage(const std::string& title, const std::string& text) override {
      RecordingToolkit::showMessage(title, text);
      throw std::runtime_error("no display");
    }
  };
  auto kit = std::make_shared<Failing>();
  test::ScopedToolkit scope(kit);
  CommonFuct::ShowErrorMessage("x");  // a failure escaping a noexcept function would end the test
  EXPECT_EQ(kit->messages.size(), 1u);
}

}  // namespace
