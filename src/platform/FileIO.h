#pragma once
// Whole-file reading, appending and the atomic whole-file replace. Failures carry the numbers
// of ErrorTable.h (file not found, path not found, permission denied, disk full, ...).

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// The bytes of a file, in one read. @throw Error (platform file failures).
std::string readWholeFile(const std::string& path);

/// The length of a file in bytes. @throw Error when it cannot be read (missing, a folder, ...).
std::uintmax_t fileLength(const std::string& path);

/// Appends bytes at the end of a file, creating it when missing; the file is closed on return.
/// Nothing is written when the file cannot be opened. @throw Error
void appendToFile(const std::string& path, std::string_view bytes);

/// Deletes a file. @throw Error (a missing file included).
void deleteFile(const std::string& path);

/// Replaces the whole file at `path` with `bytes`: writes a temporary file in the same folder,
/// flushes it to disk, then renames it over the old file, keeping the old file's permissions.
/// On any failure the old file is left byte for byte as it was and the temporary file is
/// removed. @throw Error with a clear description (disk full, permission denied, ...).
void replaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
