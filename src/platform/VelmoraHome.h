#pragma once
// Where the host keeps its data: VELMORA_HOME, else $XDG_DATA_HOME/velmora, else
// ~/.local/share/velmora. The registry stand-in lives in its "registry" folder.

#include <string>

namespace platform {

/// The data folder, with a trailing "/". Not created here.
std::string velmoraHome();

}  // namespace platform
