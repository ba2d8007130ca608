#pragma once
// The steps of a whole-file replace that the single save (FileIO) and the batch save (FileBatch)
// share: whole writes, the temporaries' suffix and how a temporary is made, the refusal of
// anything but a regular file, the folder holds of batches, the cleanup of leftovers and the flush
// of a folder. Internal to the platform layer.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/Error.h"
#include "platform/PathNames.h"

namespace platform::detail {

/// The suffix of a save's temporary (mkstemp fills the X's); the cleanup of temporaries left by a
/// killed save knows them by it.
inline constexpr std::string_view kTempSuffix = ".~XXXXXX";
/// The part of kTempSuffix that mkstemp replaces.
inline constexpr std::string_view kTempRandomPart = "XXXXXX";

/// Writes every byte; the errno of the failure, or 0.
int writeAll(int fd, std::string_view bytes);

/// What a file that is no regular file is, for messages ("a FIFO", "a folder", ...).
const char* kindOf(mode_t mode);

/// The refusal of anything but a regular file: "Path/File access error" saying what it is.
Error notRegular(const std::string& path, mode_t mode);

/// What a replace of a file puts its new bytes over: the file itself, or the file a symbolic link
/// there names, with what it is now.
struct ReplaceTarget {
  std::string path;     ///< the file replaced (a link's target)
  bool exists = false;  ///< it exists; the new file keeps the fields below
  mode_t mode = 0;      ///< its permissions
  uid_t uid = 0;        ///< its owner
  gid_t gid = 0;        ///< its group
  dev_t dev = 0;        ///< its device
  ino_t ino = 0;        ///< and inode: which file it was when looked at
  off_t size = 0;       ///< its size
  long long time = 0;   ///< and last change (ns since the epoch)
};

/// The file the symbolic link `path` (what lstat said of it: `linkStat`) leads to in the end, its
/// path resolved (`path` itself when the link names a file not made yet). Refuses a link, or a
/// link in its chain, that another user could have planted: in a folder others may add names to
/// (sticky, or writable by other users) only the user's own link or the folder owner's is
/// followed, and never to another user's file. @throw Error "Permission denied" naming `path`.
std::string followedLink(const std::string& path, const struct stat& linkStat);

/// Resolves `path` for a replace and refuses what may not be replaced: a name with a zero byte or
/// none at all, anything but a regular file, a file the user made read-only. @throw Error naming
/// `path`.
ReplaceTarget replaceTarget(const std::string& path);

/// The path of the temporary beside `target`, its random part not yet filled in.
std::string temporaryPath(const std::string& target);

/// Makes the temporary `temp` (a path ending in kTempRandomPart, filled in here), with `lock`
/// locked so that no cleanup takes it for a leftover while its descriptor is open, with the
/// permissions of the file it replaces (and, for root, its owner) or those of a new file (0666
/// less the umask), and writes `bytes` into it. `euid` is the writer's effective user, asked once
/// (-1 until then). Returns the open descriptor; on failure nothing is left behind. @throw Error
/// naming `path`.
int writeTemporary(std::string& temp, const ReplaceTarget& target, std::string_view bytes, const std::string& path,
                   long& euid, bool lock);

/// A batch's hold on a folder it writes temporaries into, for the batch's whole life: while any
/// batch holds a folder, no cleanup there takes a temporary for a killed save's leftover, however
/// many temporaries the batch has and whether their descriptors are open or not. The system gives
/// the hold up when the process ends, also when it is killed, so that a killed batch's temporaries
/// go with the next save of their files. The descriptor to close at the batch's end; -1 when the
/// folder cannot be held (then only each open temporary's own lock keeps it).
int holdFolderForBatch(const std::string& folder);

/// Whether a batch of this or another process holds `folder` now (false when that cannot be told).
/// Asked through a batch's own hold (`ownHold`, as holdFolderForBatch gave it), only the other
/// batches count: a batch does not take its own hold for another's.
bool folderHeldByBatch(const std::string& folder, int ownHold = -1);

/// Removes the temporaries that killed saves of the file `target` left beside it (FileIO.cpp): none
/// that a save may still be writing, none in a folder that a batch holds. A batch about to stage
/// `target` passes its own hold of the folder (`ownHold`), which does not keep its leftovers, and
/// `lookAgain` false once it has cleaned in that folder: the folder is then not asked again whether
/// it changed, and the leftovers it held when the batch first looked go; what killed saves leave
/// there later goes with a later save of their file.
void removeLeftoversOf(const std::string& target, int ownHold = -1, bool lookAgain = true);

/// Makes what was done to the names in a folder (a rename, a removal) durable. A failure is not
/// reported: what it would make durable is done already and cannot be undone.
void flushFolder(const std::string& folder);

}  // namespace platform::detail
