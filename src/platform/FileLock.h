#pragma once
// An exclusive lock held across a read-modify-replace of a shared file, so that two programs
// changing one file at once lose nothing.

#include <memory>
#include <string>

namespace platform {

/// An exclusive lock (flock) on a lock file, held for the object's life; the system gives it up
/// when the process ends, also when it is killed. The lock file is made when missing and is never
/// followed through a symbolic link, so nobody can point it at another file. One process takes one
/// lock file once at a time: a second FileLock on the same file in the same process waits forever.
class FileLock {
 public:
  /// Waits for the lock on `lockPath`. @throw Error (the folder missing or not writable, a
  /// symbolic link or anything but a regular file at the path).
  explicit FileLock(const std::string& lockPath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// The lock file that guards `filePath`: a hidden file beside it, named after it.
  static std::string pathFor(const std::string& filePath);

  /// Waits for the lock of a whole folder, taken on the folder itself: nothing is made in it, so
  /// it also works in a folder the user may only read, and leaves nothing beside the user's files.
  /// @throw Error (the folder missing, not a folder, or not readable).
  static std::unique_ptr<FileLock> onFolder(const std::string& folder);

 private:
  FileLock() = default;
  void wait(const std::string& shownPath);

  int m_fd = -1;
};

}  // namespace platform
