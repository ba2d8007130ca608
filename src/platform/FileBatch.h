#pragma once
// Replaces many whole files with about one wait for the disk instead of one per file: each file's
// bytes go to its own temporary file at once, and one commit makes them all durable before it
// renames any of them. Whatever stops the process, every file is whole and old or whole and new;
// a commit cut short among its renames is completed by the next save or batch in the folder
// (CommitJournal.h), so that the batch's files end all old or all new.
// While the batch lives it holds each folder it writes into, so that no save's cleanup takes its
// temporaries for a killed save's leftovers; a killed batch's go with the next save or batch of
// each file.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class FileBatch {
 public:
  FileBatch() = default;
  /// Removes the temporary files of what was staged and not committed; the files stay old.
  ~FileBatch();
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;

  /// Writes `bytes` to a new temporary file beside `path` and starts writing it out to the disk;
  /// first in a folder, completes there what an earlier batch's commit, cut short, left to place;
  /// `path` itself is left alone until commit(). As replaceFileAtomically: a symbolic link's
  /// target is what gets replaced, an existing file keeps its permissions (and, for root, its
  /// owner), a folder or a read-only file is refused; the temporaries that killed saves or batches
  /// of the file left beside it are removed, never those of a batch at work. @throw Error with the
  /// platform's file failures; nothing is staged for `path` then, and what was staged before stays
  /// staged.
  void stage(const std::string& path, std::string_view bytes);

  /// Whether `path` (as given to stage) waits for the commit.
  bool holds(const std::string& path) const;
  /// The number of files waiting for the commit.
  std::size_t size() const noexcept { return m_staged.size(); }

  /// Waits until every staged file's bytes are on the disk (commit() does this for what is not
  /// synced yet); the files stay old. When a file cannot be made durable the batch is abandoned:
  /// nothing is renamed, the temporary files are removed. @throw Error naming the file.
  void sync();

  /// Syncs what is not synced yet, writes the durable record of the renames (more than one file),
  /// then renames each file over its file in the order staged, then flushes each folder once and
  /// removes the record; the batch is empty afterwards. When a file or the record cannot be made
  /// durable nothing is renamed; when a rename fails, the files placed before it are put back, so
  /// that every file is old again (where an old file cannot be put back, the record is left and
  /// the next save in the folder places the rest: all new). Temporary files are removed either
  /// way, but for those a record left names. @throw Error naming the file.
  void commit();
  /// The number of files the last commit put in place, in the order staged (also after a failure).
  std::size_t placed() const noexcept { return m_placed; }

  /// Removes every staged temporary file; the files stay as they were.
  void abandon() noexcept;

 private:
  /// Descriptors kept open from staging to the commit (the rest are opened again to sync).
  static constexpr std::size_t kHeldDescriptors = 256;
  /// Files synced at the same time by one commit, once one sync has waited longer than kQuickSync.
  static constexpr std::size_t kSyncThreads = 8;
  static constexpr std::chrono::microseconds kQuickSync{200};
  struct Staged {
    std::string path;    ///< as given to stage, for messages
    std::string target;  ///< the file replaced (a link's target)
    std::string temp;    ///< the temporary file beside it
    int fd = -1;         ///< its descriptor while held open
    ino_t ino = 0;       ///< the temporary's inode, size and last change (ns), for the record
    off_t size = 0;
    long long time = 0;
    ino_t oldIno = 0;    ///< the file it replaces when staged, 0 where there was none
    off_t oldSize = 0;   ///< its size and last change (ns)
    long long oldTime = 0;
    bool exchanged = false;  ///< placed by exchange: the temporary's name holds the old file
  };
  /// Puts back the old files of the first `count` staged files, the last first; false when one
  /// cannot be put back (then the record completes the commit instead).
  bool putBack(std::size_t count) noexcept;
  /// Exchanges the staged file with its old file, where that is still there and the file system
  /// can; false when not exchanged (the caller renames instead).
  static bool exchangeWithOld(const Staged& s) noexcept;
  /// Holds the folder of a file about to be staged (ReplaceSteps' holdFolderForBatch), once; the
  /// hold's descriptor (-1: none), and whether this was the batch's first file there.
  std::pair<int, bool> holdFolder(const std::string& folder);
  /// Gives up every folder held.
  void releaseFolders() noexcept;

  std::vector<Staged> m_staged;
  std::map<std::string, int> m_folders;  ///< each folder written into, and its hold's descriptor (-1: none)
  std::set<std::string> m_cleaned;       ///< the files whose leftovers went since the batch began
  std::set<std::string> m_recorded;      ///< folders where a record of an unfinished commit is left
  std::size_t m_synced = 0;              ///< the staged files synced already, the first ones
  std::size_t m_held = 0;
  std::size_t m_placed = 0;
  long m_euid = -1;  ///< the writer's user, asked once
};

}  // namespace platform
