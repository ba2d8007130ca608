#pragma once
// What the plug-in needs of the window toolkit, as an interface: the message box, the file-open
// dialog, the pending-message pump, the key state and run progress. The Qt implementation lives
// in ui/; tests install a recording fake; without either, a console toolkit answers.

#include <memory>
#include <string>

namespace platform {

/// Virtual-key codes the plug-in asks about.
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_INSERT = 45;

/// What a file-open dialog is asked to show.
struct FileDialogRequest {
  std::string title;          ///< the dialog's title
  std::string initialFolder;  ///< folder shown first
  std::string filter;         ///< "Description (*.ext)|*.ext" pairs joined by "|"
  int filterIndex = 1;        ///< 1-based selected filter
  std::string fileName;       ///< initial file name
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  /// A modal message box with `title`, `text`, one OK button, no icon; returns when closed.
  virtual void showMessage(const std::string& title, const std::string& text) = 0;
  /// A plain modal message box (no title of its own), OK only.
  virtual void showPlainMessage(const std::string& text) = 0;
  /// A modal file-open dialog; the full path chosen, or the empty text when cancelled.
  virtual std::string openFileDialog(const FileDialogRequest& request) = 0;
  /// Lets the platform process the pending window messages once.
  virtual void processPendingMessages() = 0;
  /// The key-state query of the calling thread: the 16-bit state, negative when the key is down
  /// (bit 15), bit 0 the toggle state.
  virtual short keyState(int virtualKey) = 0;
  /// Progress of a long run: `done` methods written out of `total`. Called after each save.
  virtual void reportProgress(int done, int total) { (void)done; (void)total; }
};

/// The toolkit in use: the one installed, else a console toolkit (messages to standard error,
/// no keys down, file dialogs cancelled, no pending messages).
Toolkit& toolkit();
/// Installs a toolkit for the process (nullptr restores the console toolkit). Returns the old one.
std::shared_ptr<Toolkit> setToolkit(std::shared_ptr<Toolkit> kit);

}  // namespace platform
