#pragma once
// Where the host keeps its data: VELMORA_HOME, else $XDG_DATA_HOME/velmora, else
// ~/.local/share/velmora, the home folder taken from the user database when HOME is not set.
// The registry stand-in lives in its "registry" folder.

#include <sys/stat.h>

#include <string>

namespace platform {

/// The data folder, with a trailing "/". Not created here. @throw Error when no home folder is
/// known (HOME unset and the user has no entry in the user database).
std::string velmoraHome();

/// Refuses a folder that another user could change: one owned by someone else than the user or
/// root, or one that others (or a group the user does not have to themselves) may write to, where
/// that user could put a file or a symbolic link the user's programs would then write through. A
/// missing folder passes (the caller makes it, as the user). @throw Error 70 naming the folder.
void requirePrivateFolder(const std::string& folder);

/// The same for the folder that holds a private folder: there others may write when the sticky
/// bit keeps them from renaming or removing what is not theirs (as in /tmp). @throw Error 70
void requireSafeParentFolder(const std::string& folder);

/// Whether users other than the folder's owner may add names to the folder `folder` (what stat
/// said of it): one that is sticky (as /tmp), writable by every user, or by a group the user does
/// not have to themselves. There another user could plant a symbolic link.
bool othersMayAddTo(const struct stat& folder);

}  // namespace platform
