#pragma once
// Whether the windows can be shown, asked before Qt is started: Qt ends the process when its
// platform plug-in cannot reach the display, with a message about reinstalling.

namespace velmora {

/// Opens the display Qt is going to use, and keeps the connection until it is destroyed: make
/// the Qt application while one is alive. An X server that resets when its last client leaves
/// (Xvfb, a bare X server) would refuse Qt during the reset if this connection closed first.
class DisplayCheck {
 public:
  /// Returns when Qt can be started with the platform it will choose. @throw Error naming the
  /// display that cannot be opened and what to do instead.
  DisplayCheck();
  ~DisplayCheck();
  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;

 private:
  void* m_display = nullptr;  ///< the X connection (Display*), when one was opened
};

}  // namespace velmora
