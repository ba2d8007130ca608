#pragma once
// A toolkit for tests: records every call and answers from what the test set up.
//
//   auto kit = std::make_shared<test::RecordingToolkit>();
//   test::ScopedToolkit scope(kit);          // installed until scope ends
//   kit->fileAnswers.push_back("/tmp/x.txt"); // next file dialog returns this ("" = cancel)
//   kit->setKeyDown(platform::VK_SHIFT);
//   ... EXPECT_EQ(kit->messages.at(0).title, "...");

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Toolkit.h"

namespace test {

class RecordingToolkit : public platform::Toolkit {
 public:
  struct Message {
    std::string title;
    std::string text;
  };
  struct Progress {
    int done;
    int total;
  };
  /// One entry per call, in order: "message", "plain", "file", "pump", "key", "progress".
  std::vector<std::string> calls;

  std::vector<Message> messages;          ///< showMessage calls
  std::vector<std::string> plainMessages; ///< showPlainMessage calls
  std::vector<platform::FileDialogRequest> fileRequests;
  std::deque<std::string> fileAnswers;    ///< answers of the file dialog; empty queue = cancelled
  int pumps = 0;                          ///< processPendingMessages calls
  std::vector<int> keyQueries;            ///< virtual keys asked about
  std::map<int, short> keyStates;         ///< state per key; 0 when not set
  std::vector<Progress> progress;

  void setKeyDown(int virtualKey, bool down = true) {
    keyStates[virtualKey] = down ? static_cast<short>(0x8000) : static_cast<short>(0);
  }

  /// Every message box text, titled or plain, in call order.
  std::vector<std::string> allMessageTexts() const {
    std::vector<std::string> out;
    std::size_t m = 0, p = 0;
    for (const auto& c : calls) {
      if (c == "message") out.push_back(messages.at(m++).text);
      else if (c == "plain") out.push_back(plainMessages.at(p++));
    }
    return out;
  }

  void showMessage(const std::string& title, const std::string& text) override {
    calls.emplace_back("message");
    messages.push_back({title, text});
  }
  void showPlainMessage(const std::string& text) override {
    calls.emplace_back("plain");
    plainMessages.push_back(text);
  }
  std::string openFileDialog(const platform::FileDialogRequest& request) override {
    calls.emplace_back("file");
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return {};
    std::string answer = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    return answer;
  }
  void processPendingMessages() override {
    calls.emplace_back("pump");
    ++pumps;
  }
  short keyState(int virtualKey) override {
    calls.emplace_back("key");
    keyQueries.push_back(virtualKey);
    auto it = keyStates.find(virtualKey);
    return it == keyStates.end() ? static_cast<short>(0) : it->second;
  }
  void reportProgress(int done, int total) override {
    calls.emplace_back("progress");
    progress.push_back({done, total});
  }
};

/// Installs a toolkit for the lifetime of the object and puts the previous one back after.
class ScopedToolkit {
 public:
  explicit ScopedToolkit(std::shared_ptr<platform::Toolkit> kit) : old_(platform::setToolkit(std::move(kit))) {}
  ~ScopedToolkit() { platform::setToolkit(std::move(old_)); }
  ScopedToolkit(const ScopedToolkit&) = delete;
  ScopedToolkit& operator=(const ScopedToolkit&) = delete;

 private:
  std::shared_ptr<platform::Toolkit> old_;
};

}  // namespace test
