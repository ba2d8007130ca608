#pragma once
// The one journal of the program: the record a commit of many files (a batch of methods, a
// registry import over several roots) keeps beside them while it renames them, and its
// completion: a commit cut short (the process killed, the machine stopped) is finished by the next
// save or batch in that folder, or the next use of the registry, so that every commit's set of
// files ends all old or all new.
//
// The record is a hidden file ".orv-commit.~XXXXXX" in each folder the commit renames in: the
// temporary and target names of that folder, in order, with which files they were when staged
// (inode, size and time of the new file, inode of the old one). It is written and made durable
// before the first rename, locked by its writer for the whole commit, and removed after the last
// rename is durable. A record that can be locked has lost its writer; it is completed only while
// every file it names is still what its writer staged or placed, else dropped.

#include <cstddef>
#include <sys/types.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// What a save found of earlier, cut-short commits in its folder, for the program to tell.
struct CommitNote {
  std::string folder;   ///< the folder
  std::size_t placed = 0;  ///< the files an earlier commit had left to place, placed now
  std::string record;   ///< a record left as it is (empty: none)
  std::string problem;  ///< why it was left or dropped (with `record`)
  bool dropped = false; ///< the record was removed without placing anything: its files changed since
};

/// Who hears of each completed commit and each record left as it is, once, in the saving thread;
/// nobody by default. Replaces the listener before (an empty function: nobody).
void setCommitNoteListener(std::function<void(const CommitNote&)> listener);

namespace detail {

/// The name form of a record: kCommitRecordPrefix and the six characters mkstemp fills in.
inline constexpr std::string_view kCommitRecordPrefix = ".orv-commit.~";

/// One file of a commit: its temporary and the file it replaces (full paths, one folder), and
/// which files they were when it was staged.
struct CommitPair {
  std::string_view temp;       ///< the new file's temporary
  std::string_view target;     ///< the file it replaces
  ino_t stagedIno = 0;         ///< the temporary's inode
  off_t stagedSize = 0;        ///< its size
  long long stagedTime = 0;    ///< its last change (ns since the epoch)
  ino_t oldIno = 0;            ///< the file it replaces, 0 where there was none
  off_t oldSize = 0;           ///< its size
  long long oldTime = 0;       ///< and last change (ns)
};

/// The records of one commit, one per folder, from before its first rename until after its last.
/// A commit may exchange a temporary with its old file, so that the old one can be put back: a
/// completion takes a temporary that holds the old file of a placed target for one to remove.
class CommitJournal {
 public:
  CommitJournal() = default;
  /// Removes the records (end()).
  ~CommitJournal();
  CommitJournal(const CommitJournal&) = delete;
  CommitJournal& operator=(const CommitJournal&) = delete;

  /// Writes the record of each folder that `pairs` (temporary, target: full paths, both in one
  /// folder) rename in, in their order, locked, and makes it durable with its folder. The
  /// temporaries must be durable already. @throw Error naming a record that cannot be made whole;
  /// those made before it are removed.
  void begin(const std::vector<CommitPair>& pairs);

  /// Removes the records: the renames are durable, or nothing is left to rename.
  void end() noexcept;
  /// Gives the records up without removing them: the next save in each folder completes them.
  void release() noexcept;

 private:
  struct Record {
    std::string path;
    int fd = -1;
  };
  std::vector<Record> m_records;
};

/// What a completion does with a record that another process holds locked.
enum class LockedRecords {
  Leave,  ///< leaves it: its writer may be at work
  Wait,   ///< waits for it: the caller holds the locks of the files it names, so its writer is
          ///< gone and only another completion can hold it
};

/// Completes in `folder` every commit whose writer is gone, before the caller does anything else
/// there: each temporary its record names that still exists is renamed into place, in order, the
/// folder made durable and the record removed. A record some file of which is no longer what its
/// writer staged (a target written again since, a temporary changed) is removed with nothing
/// placed, and told to the listener as dropped. A record still locked (its writer at work, unless
/// `locked` says to wait), of another user, or that names anything but a temporary of a file of
/// its own folder is left as it is (the last told to the listener, and put in `problem` when
/// given). `ownHold`: the caller's hold of the folder (holdFolderForBatch), else one is taken
/// while records are completed, so that no cleanup takes their temporaries meanwhile. Returns
/// whether a record is left in the folder: then no cleanup of leftovers may run there, since their
/// temporaries may be what a record still has to place.
bool completeCutShortCommits(const std::string& folder, int ownHold = -1, LockedRecords locked = LockedRecords::Leave,
                             std::string* problem = nullptr);

/// The names of the files (no folder) that whole records of this user in `folder` name as targets,
/// those of commits at work included: a reader of such a file completes the commit first.
std::set<std::string> recordedTargets(const std::string& folder);

}  // namespace detail
}  // namespace platform
