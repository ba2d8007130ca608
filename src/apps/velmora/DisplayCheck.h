#pragma once
// Whether the windows can be shown, asked before Qt is started: Qt ends the process when its
// platform plug-in cannot reach the display, with a message about reinstalling.

namespace velmora {

/// Returns when Qt can be started with the platform it will choose. @throw Error naming the
/// display that cannot be opened and what to do instead.
void checkDisplay();

}  // namespace velmora
