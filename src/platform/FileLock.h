#pragma once
// An exclusive lock held across a read-modify-replace of a shared file, so that two programs
// changing one file at once lose nothing.

#include <functional>
#include <memory>
#include <string>

namespace platform {

/// From now on, `listener` hears the path shown for a lock (a folder, or the file a folder's lock
/// serves) each time a FileLock finds it held by another and is about to wait for it; an empty
/// one hears nothing. Called on the waiting thread, before the wait.
void setLockWaitListener(std::function<void(const std::string& shownPath)> listener);

/// An exclusive lock (flock) on a lock file or on a folder itself, held for the object's life; the
/// system gives it up when the process ends, also when it is killed. A lock file is made when
/// missing and is never followed through a symbolic link, so nobody can point it at another file.
/// One process takes one lock file once at a time: a second FileLock on the same file in the same
/// process waits forever (a folder's lock is shared by its holder instead, see onFolder).
class FileLock {
 public:
  /// Waits for the lock on `lockPath`. @throw Error (the folder missing or not writable, a
  /// symbolic link or anything but a regular file at the path).
  explicit FileLock(const std::string& lockPath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Waits for the lock of a whole folder, taken on the folder itself: nothing is made in it, so
  /// it also works in a folder the user may only read, and leaves nothing beside the user's files.
  /// Other processes and this process's other threads wait for it; a thread that holds it already
  /// (a run that saves the table beside its methods) shares it instead of waiting on itself, so the
  /// folder stays locked until the last of that thread's locks goes.
  /// @throw Error (the folder missing, not a folder, or not readable).
  static std::unique_ptr<FileLock> onFolder(const std::string& folder);

  /// onFolder for a run's turn in `folder`: none (null) where the folder is not on this machine's
  /// disk or may not be read, which the saves there judge themselves. A thread that holds the
  /// turn shares it (a command that saves its settings in the turn of the run it starts).
  /// @throw Error (as onFolder, but for those two)
  static std::unique_ptr<FileLock> turnOn(const std::string& folder);

  /// onFolder for the folder that holds the file a save of `filePath` replaces (a symbolic link
  /// resolved as savedFileOf does); a missing folder is reported as `filePath` not found ("Path
  /// not found: /nope/x.txt"). @throw Error (as onFolder, and a link another user planted).
  static std::unique_ptr<FileLock> onFolderOf(const std::string& filePath);
  /// onFolderOf for a change of the file at `filePath`: none (null) where its folder may not be
  /// read, which the load and the save there report themselves, naming the file.
  /// @throw Error (as onFolderOf, but for that one)
  static std::unique_ptr<FileLock> turnOnFolderOf(const std::string& filePath);

 private:
  FileLock() = default;
  void wait(const std::string& shownPath);

  int m_fd = -1;                ///< a lock file's descriptor
  bool m_onFolder = false;      ///< a share of this thread's lock of a folder
  unsigned long long m_dev = 0; ///< that folder's device
  unsigned long long m_ino = 0; ///< and its inode
};

}  // namespace platform
