#pragma once
// Pieces of file handling that the single save (FileIO) and the batch save (FileBatch) share:
// names and folders of paths, whole writes, the temporaries' suffix and the refusal of anything
// but a regular file. Internal to the platform layer.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/Error.h"

namespace platform::detail {

/// The suffix of a save's temporary (mkstemp fills the X's); the cleanup of temporaries left by a
/// killed save knows them by it.
inline constexpr std::string_view kTempSuffix = ".~XXXXXX";
/// The part of kTempSuffix that mkstemp replaces.
inline constexpr std::string_view kTempRandomPart = "XXXXXX";

/// Writes every byte; the errno of the failure, or 0.
int writeAll(int fd, std::string_view bytes);

/// The folder part of a path without its last "/" ("." when there is none, "/" for the root).
std::string folderOf(const std::string& path);

/// The last name of a path.
std::string nameOf(const std::string& path);

/// A name holding a zero byte would reach the system cut short at it and name another file
/// (a read, append, delete or replace of that one). @throw Error "Path/File access error".
void requireWholeName(const std::string& path);

/// What a file that is no regular file is, for messages ("a FIFO", "a folder", ...).
const char* kindOf(mode_t mode);

/// The refusal of anything but a regular file; a folder keeps the plain "Path/File access error".
Error notRegular(const std::string& path, mode_t mode);

}  // namespace platform::detail
