// The lock of a folder: other processes wait for it, and a thread that holds it already (a run
// that saves the table beside its methods) shares it instead of waiting on itself.

#include "platform/FileLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

/// Whether another holder could take the folder's lock now (a new open description of the folder
/// meets the lock as another process's would).
bool freeForOthers(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// In a child that an alarm ends: a lock that waited on its own thread would hang the suite.
TEST(FileLock, AThreadThatHoldsAFolderSharesItsLockUntilTheLastGoes) {
  test::TempFolder dir;
  constexpr unsigned kBoundSeconds = 2;
  enum Exit { Done = 0, FreeWhileShared = 2, FreeWhileHeld = 3, HeldAfterAll = 4 };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(kBoundSeconds);
    auto run = platform::FileLock::onFolder(dir.path());
    {
      // The table beside the starter, and the same folder by another spelling.
      const auto table = platform::FileLock::onFolderOf(dir.file("OrvalisMRM Transformations.txt"));
      const auto again = platform::FileLock::onFolder(dir.path() + "/.");
      if (freeForOthers(dir.path())) ::_exit(FreeWhileShared);
    }
    if (freeForOthers(dir.path())) ::_exit(FreeWhileHeld);
    run.reset();
    ::_exit(freeForOthers(dir.path()) ? Done : HeldAfterAll);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the lock waited on its own thread (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), Done);
}

// A lock held by another is told before the wait (a run may wait long for another's methods);
// one that is free is taken without a word. The listener here ends the other's hold itself.
TEST(FileLock, AWaitForAnotherHolderIsToldFirst) {
  test::TempFolder dir;
  int other = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  std::vector<std::string> told;
  platform::setLockWaitListener([&](const std::string& shown) {
    told.push_back(shown);
    ::close(other);
    other = -1;
  });
  { const auto held = platform::FileLock::onFolder(dir.path()); }
  { const auto again = platform::FileLock::onFolder(dir.path()); }
  platform::setLockWaitListener({});
  if (other >= 0) ::close(other);
  EXPECT_EQ(told, std::vector<std::string>{dir.path()});
}

}  // namespace
