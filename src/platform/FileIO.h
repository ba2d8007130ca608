#pragma once
// Whole-file reading, appending and the atomic whole-file replace. Failures carry the numbers
// of ErrorTable.h (file not found, path not found, permission denied, disk full, ...).
//
// Files are only ever regular files: a reader refuses a folder, FIFO, device or socket before it
// reads a byte (and never waits on a FIFO), and refuses a file above its size limit; a writer
// replaces or appends to a regular file only, and leaves anything else as it is.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace platform {

/// The most readWholeFile reads; larger files are refused before reading.
inline constexpr std::uintmax_t kDefaultReadLimit = 256u * 1024u * 1024u;
/// The largest tab-separated text file that the plug-in's and the host's text readers read.
inline constexpr std::uintmax_t kMaxTextFileBytes = kDefaultReadLimit;

/// The bytes of the regular file at `path`, at most `maxBytes` of them. A folder, FIFO, device or
/// socket, and a file longer than `maxBytes` (also one that grows past it while it is read), are
/// refused as "Path/File access error" with the reason. @throw Error (platform file failures).
std::string readRegularFile(const std::string& path, std::uintmax_t maxBytes);

/// readRegularFile with kDefaultReadLimit. @throw Error (platform file failures).
std::string readWholeFile(const std::string& path);

/// The length of a file in bytes. @throw Error when it cannot be read (missing, a folder, ...).
std::uintmax_t fileLength(const std::string& path);

/// Appends bytes at the end of a regular file, creating it when missing; the file is closed on
/// return. Nothing is written when the file cannot be opened or is no regular file. @throw Error
void appendToFile(const std::string& path, std::string_view bytes);

/// The file a save of `path` writes: `path` itself, or the file its symbolic link leads to, the
/// path resolved. A link that another user could have planted is refused: in a folder others may
/// add names to (sticky, or writable by other users) only the user's own link or the folder
/// owner's is followed, and never to another user's file. @throw Error naming the link.
std::string savedFileOf(const std::string& path);

/// Deletes a file. @throw Error (a missing file included).
void deleteFile(const std::string& path);

/// Replaces the whole file at `path` with `bytes`: writes a temporary file in the same folder,
/// flushes it to disk, then renames it over the old file, keeping the old file's permissions.
/// Only a regular file is replaced (through a symbolic link: the file it points to, as savedFileOf
/// allows); a folder,
/// FIFO, device or socket is refused and left as it is. On any failure the old file is left byte
/// for byte as it was and the temporary file is removed; temporaries that an earlier, killed save
/// of the same file left behind are removed. @throw Error with a clear description (disk full,
/// permission denied, not a regular file, ...).
void replaceFileAtomically(const std::string& path, std::string_view bytes);

/// The same with bytes that `write` writes into the stream it is given, piece by piece, so that
/// a large text is never held whole. An exception from `write`, or a failed write, leaves the old
/// file as it was. @throw Error, or what `write` throws
void replaceFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& write);

/// The name of a hidden file that belongs to the file named `fileName` (no folder): "." + name +
/// suffix, or, where that would pass the 255-byte limit of a name, a shortened name with a hash
/// of the whole name in place of its end. Temporaries are named so, and their names fit whenever
/// `fileName` fits.
std::string companionName(const std::string& fileName, std::string_view suffix);

/// The name of the hidden temporary a save of the file named `fileName` (no folder) writes first,
/// its random part not yet filled in: a name must fit its folder as the file's own does.
std::string temporaryNameOf(const std::string& fileName);

/// The first half of replaceFileAtomically: the new bytes written to a temporary file beside the
/// file and flushed to disk, not yet in place. Several of them let a caller put many files in
/// place only once every one is safely on disk. The temporary file stays open (and locked, so that
/// no cleanup takes it for a leftover) until commit() or the object's end.
class StagedReplacement {
 public:
  /// Writes the temporary file. The checks and failures of replaceFileAtomically; on failure
  /// nothing is left behind. @throw Error
  StagedReplacement(const std::string& path, std::string_view bytes);
  /// The same with the bytes `write` writes into the stream it is given.
  StagedReplacement(const std::string& path, const std::function<void(std::ostream&)>& write);
  /// Removes the temporary file unless it was committed or kept.
  ~StagedReplacement();
  StagedReplacement(StagedReplacement&& other) noexcept;
  StagedReplacement& operator=(StagedReplacement&&) = delete;
  StagedReplacement(const StagedReplacement&) = delete;
  StagedReplacement& operator=(const StagedReplacement&) = delete;

  /// Renames the temporary file over the file and flushes the folder. @throw Error (the
  /// temporary file is then removed, unless kept).
  void commit();
  /// From now on the temporary file stays on disk whatever happens: a record elsewhere names it.
  void keep() noexcept { m_keep = true; }

  /// The temporary file's full path.
  const std::string& temporaryPath() const noexcept { return m_temp; }
  /// The file it replaces (a symbolic link resolved).
  const std::string& targetPath() const noexcept { return m_target; }

 private:
  std::string m_path;    // as the caller named it, for messages
  std::string m_target;
  std::string m_temp;
  int m_fd = -1;
  bool m_done = false;   // committed: nothing to remove
  bool m_keep = false;
};

}  // namespace platform
