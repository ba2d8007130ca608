// Many files replaced with one commit: nothing changes before it, everything after it, and a
// failure on the way leaves each file whole and old or whole and new, with no temporary left.

#include "platform/FileBatch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/CommitJournal.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test::TempFolder;

/// Everything in the folder, names and bytes (a leftover temporary file shows here).
std::vector<std::pair<std::string, std::string>> contents(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (!entry.is_directory() || fs::is_symlink(entry.path()))
      out.emplace_back(entry.path().filename().string(), TempFolder::read(entry.path().string()).value_or("?"));
  std::sort(out.begin(), out.end());
  return out;
}

/// Sets every file in the folder an hour back: a batch's temporaries look like a killed save's. The
/// folder too, as another program's change would: a save lists it again instead of trusting what
/// this process saw there.
void backdateAll(const std::string& folder) {
  // One fixed time, so that backdating again keeps the times a record names.
  constexpr std::time_t old = 1577836800;  // 2020-01-01
  const struct timespec times[2] = {{old, 0}, {old, 0}};
  for (const auto& entry : fs::directory_iterator(folder))
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << entry.path();
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
}

/// Replaces each file with a single save, in a child process or in this one; whether every save went.
bool saveAlone(const std::vector<std::string>& paths, bool inChild) {
  auto save = [&] {
    for (const auto& path : paths) platform::replaceFileAtomically(path, "saved alone");
  };
  if (!inChild) {
    save();
    return true;
  }
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    try {
      save();
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileBatch, NothingChangesBeforeTheCommitAndEverythingAfterIt) {
  TempFolder dir;
  const std::string old = dir.write("old.dam", "old bytes");
  ::chmod(old.c_str(), 0640);
  const std::string target = dir.write("target.dam", "target before");
  fs::create_symlink(target, dir.file("link.dam"));
  const auto before = contents(dir.path());

  platform::FileBatch batch;
  batch.stage(old, "old, new bytes");
  batch.stage(dir.file("new.dam"), "a new file");
  batch.stage(dir.file("link.dam"), "through the link");
  EXPECT_EQ(batch.size(), 3u);
  EXPECT_TRUE(batch.holds(dir.file("new.dam")));
  EXPECT_FALSE(batch.holds(dir.file("other.dam")));
  // Only hidden temporaries have appeared; every file reads as before.
  for (const auto& [name, bytes] : contents(dir.path())) {
    if (name[0] == '.') continue;
    EXPECT_NE(std::find(before.begin(), before.end(), std::pair{name, bytes}), before.end()) << name;
  }
  EXPECT_FALSE(fs::exists(dir.file("new.dam")));

  batch.commit();
  EXPECT_EQ(batch.placed(), 3u);
  EXPECT_EQ(batch.size(), 0u);
  const std::vector<std::pair<std::string, std::string>> after = {
      {"link.dam", "through the link"}, {"new.dam", "a new file"}, {"old.dam", "old, new bytes"}, {"target.dam", "through the link"}};
  EXPECT_EQ(contents(dir.path()), after);
  EXPECT_TRUE(fs::is_symlink(dir.file("link.dam")));
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileBatch, FailuresLeaveFilesWholeAndNoTemporaries) {
  TempFolder dir;
  for (const char* name : {"a.dam", "b.dam", "c.dam"}) dir.write(name, std::string("old ") + name);
  fs::create_directory(dir.file("folder"));
  {
    platform::FileBatch batch;
    batch.stage(dir.file("a.dam"), "new a");
    // A save that cannot be staged fails alone; what was staged before stays staged.
    try {
      batch.stage(dir.file("folder"), "x");
      ADD_FAILURE() << "a folder was staged";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), platform::number(platform::Failure::PathFileAccess));
    }
    EXPECT_THROW(batch.stage(dir.file("no such folder/x.dam"), "x"), platform::Error);
    EXPECT_EQ(batch.size(), 1u);
    batch.stage(dir.file("b.dam"), "new b");
    // Never committed: the files stay old and the temporaries go.
  }
  EXPECT_EQ(contents(dir.path()),
            (std::vector<std::pair<std::string, std::string>>{{"a.dam", "old a.dam"}, {"b.dam", "old b.dam"}, {"c.dam", "old c.dam"}}));

  // A rename that fails part way: the files placed before it are put back, every file is old.
  platform::FileBatch batch;
  batch.stage(dir.file("a.dam"), "new a");
  batch.stage(dir.file("b.dam"), "new b");
  batch.stage(dir.file("c.dam"), "new c");
  fs::remove(dir.file("b.dam"));
  fs::create_directory(dir.file("b.dam"));
  dir.write("b.dam/inside", "kept");
  EXPECT_THROW(batch.commit(), platform::Error);
  EXPECT_EQ(batch.placed(), 0u);
  EXPECT_EQ(batch.size(), 0u);
  EXPECT_EQ(contents(dir.path()), (std::vector<std::pair<std::string, std::string>>{{"a.dam", "old a.dam"}, {"c.dam", "old c.dam"}}));
  EXPECT_EQ(TempFolder::read(dir.file("b.dam/inside")), "kept");
}

// A batch's file keeps the mode (and, as root, the owner) of the file it replaces whatever the
// umask, a new one gets 0666 less the umask; a read-only file, the writer's own included, is
// refused and kept.
TEST(FileBatch, FilesKeepTheirPermissionsAndOwnerNewOnesGetTheUmasks) {
  struct ModeCase {
    const char* name;
    int oldMode;  // -1: no file yet
    mode_t mask;
    mode_t expected;
  };
  const ModeCase cases[] = {
      {"kept.dam", 0640, 022, 0640},   {"open.dam", 0666, 022, 0666}, {"private.dam", 0600, 077, 0600},
      {"setgid.dam", 02664, 002, 02664}, {"new.dam", -1, 022, 0644},  {"new-strict.dam", -1, 027, 0640},
  };
  TempFolder dir;
  const bool root = ::geteuid() == 0;
  for (const ModeCase& c : cases) {
    const std::string path = dir.file(c.name);
    if (c.oldMode >= 0) {
      dir.write(c.name, "old");
      ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.oldMode)), 0);
      if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
      }
    }
    const mode_t before = ::umask(c.mask);
    platform::FileBatch batch;
    batch.stage(path, "new");
    batch.commit();
    ::umask(before);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name;
    if (root && c.oldMode >= 0) {
      EXPECT_EQ(st.st_uid * 100000 + st.st_gid, 65534u * 100000 + 65534u) << c.name;
    }
    EXPECT_EQ(TempFolder::read(path), "new") << c.name;
  }

  // Owned by the writer (nobody, when the test runs as root): with the write bit it is replaced,
  // without it refused.
  TempFolder shared;
  ::chmod(shared.path().c_str(), 0777);
  const std::string writable = shared.write("writable.dam", "old");
  const std::string readOnly = shared.write("read-only.dam", "keep");
  ::chmod(readOnly.c_str(), 0444);
  if (root) {
    ASSERT_EQ(::chown(writable.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(readOnly.c_str(), 65534, 65534), 0);
  }
  auto stageAndCommit = [](const std::string& path) {
    platform::FileBatch batch;
    batch.stage(path, "new");
    batch.commit();
  };
  const test::Outcome own = test::runWithoutPrivileges([&] { stageAndCommit(writable); });
  if (!own.ran) GTEST_SKIP() << "cannot run as an ordinary user here";
  EXPECT_EQ(own.errorNumber, 0);
  EXPECT_EQ(TempFolder::read(writable), "new");
  EXPECT_EQ(test::runWithoutPrivileges([&] { stageAndCommit(readOnly); }).errorNumber, 70);
  EXPECT_EQ(TempFolder::read(readOnly), "keep");
  EXPECT_EQ(contents(shared.path()).size(), 2u);
}

// More files than the batch keeps descriptors for: the rest are opened again to be synced.
TEST(FileBatch, LargeBatchesCommitWhole) {
  TempFolder dir;
  platform::FileBatch batch;
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) batch.stage(dir.file("m" + std::to_string(i)), "bytes " + std::to_string(i));
  batch.commit();
  EXPECT_EQ(batch.placed(), static_cast<std::size_t>(kFiles));
  const auto after = contents(dir.path());
  ASSERT_EQ(after.size(), static_cast<std::size_t>(kFiles));
  for (const auto& [name, bytes] : after) EXPECT_EQ(bytes, "bytes " + name.substr(1)) << name;
}

// Saves of files the batch holds, once the batch's temporaries are as old as a killed save's:
// past the descriptors the batch keeps open, and every one of them once synced, they are still the
// batch's, whether a single save, another batch or the batch itself stages the files again, and the
// commit puts every file in place. A killed batch's temporaries go with the next save or batch of
// each file.
TEST(FileBatch, TemporariesOfALiveBatchStayThoseOfAKilledOneGo) {
  constexpr int kMany = 300;  // more than the batch keeps descriptors for
  enum class Saver { OtherProcess, ThisProcess, OtherBatch, SameBatch };
  struct Case {
    const char* name;
    bool synced;
    Saver saver;
    int files;  // once synced, no temporary keeps a descriptor: a few show it
  };
  for (const Case& c : {Case{"staged, saved by another process", false, Saver::OtherProcess, kMany},
                        Case{"synced, saved by this process", true, Saver::ThisProcess, kMany},
                        Case{"synced, saved by another batch of this process", true, Saver::OtherBatch, 3},
                        Case{"synced, staged again by the batch", true, Saver::SameBatch, 3}}) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    auto path = [&](int i) { return dir.file("m" + std::to_string(i)); };
    platform::FileBatch batch;
    for (int i = 0; i < c.files; ++i) batch.stage(path(i), "batch " + std::to_string(i));
    if (c.synced) batch.sync();
    backdateAll(dir.path());
    if (c.saver == Saver::OtherBatch) {
      platform::FileBatch other;
      for (int i : {0, c.files - 1}) other.stage(path(i), "other batch");
      ASSERT_NO_THROW(other.commit());
    } else if (c.saver == Saver::SameBatch) {
      for (int i : {0, c.files - 1}) batch.stage(path(i), "batch " + std::to_string(i));
    } else {
      ASSERT_TRUE(saveAlone({path(0), path(c.files - 1)}, c.saver == Saver::OtherProcess));
    }
    ASSERT_NO_THROW(batch.commit());
    EXPECT_EQ(batch.placed(), static_cast<std::size_t>(c.saver == Saver::SameBatch ? c.files + 2 : c.files));
    const auto after = contents(dir.path());
    EXPECT_EQ(after.size(), static_cast<std::size_t>(c.files));
    for (const auto& [name, bytes] : after) EXPECT_EQ(bytes, "batch " + name.substr(1)) << name;
  }

  for (const bool byBatch : {false, true}) {
    SCOPED_TRACE(byBatch ? "killed, then a batch" : "killed, then single saves");
    TempFolder dir;
    const std::vector<std::string> paths = {dir.file("a.dam"), dir.file("b.dam")};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::FileBatch batch;
      for (const auto& path : paths) batch.stage(path, "never committed");
      ::raise(SIGKILL);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ASSERT_EQ(contents(dir.path()).size(), paths.size());  // the killed batch's temporaries
    backdateAll(dir.path());
    if (byBatch) {
      platform::FileBatch next;
      for (const auto& path : paths) next.stage(path, "saved alone");
      ASSERT_NO_THROW(next.commit());
    } else {
      ASSERT_TRUE(saveAlone(paths, false));
    }
    EXPECT_EQ(contents(dir.path()),
              (std::vector<std::pair<std::string, std::string>>{{"a.dam", "saved alone"}, {"b.dam", "saved alone"}}));
  }
}

// What the saves of a program heard of earlier commits in their folders.
struct HeardCommits {
  HeardCommits() {
    platform::setCommitNoteListener([this](const platform::CommitNote& n) { notes.push_back(n); });
  }
  ~HeardCommits() { platform::setCommitNoteListener({}); }
  HeardCommits(const HeardCommits&) = delete;
  HeardCommits& operator=(const HeardCommits&) = delete;
  std::size_t placed() const {
    std::size_t n = 0;
    for (const auto& note : notes) n += note.placed;
    return n;
  }
  std::vector<platform::CommitNote> notes;
};

// A batch killed while it renames its files leaves some new and some old; the next save in that
// folder, a single one or a batch of other files, places the rest before anything else, says how
// many, and leaves no temporary and no record behind.
TEST(FileBatch, ACommitCutShortIsCompletedByTheNextSaveInItsFolder) {
  constexpr int kFiles = 600;
  constexpr int kRounds = 6;
  TempFolder dir;
  auto path = [&](int i) { return dir.file("m" + std::to_string(i)); };
  int cutShort = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
    for (int i = 0; i < kFiles; ++i) dir.write("m" + std::to_string(i), "old " + std::to_string(i));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        platform::FileBatch batch;
        for (int i = 0; i < kFiles; ++i) batch.stage(path(i), "new " + std::to_string(i));
        batch.commit();
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    // Killed as soon as the first file is renamed.
    while (TempFolder::read(path(0)) != "new 0" && ::waitpid(child, nullptr, WNOHANG) == 0) {
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    int newBefore = 0;
    for (int i = 0; i < kFiles; ++i) newBefore += TempFolder::read(path(i)) == "new " + std::to_string(i) ? 1 : 0;
    if (newBefore < kFiles) ++cutShort;

    HeardCommits heard;
    if (round % 2 == 0) {
      platform::replaceFileAtomically(dir.file("other"), "other");
    } else {
      platform::FileBatch next;
      next.stage(dir.file("other"), "other");
      next.stage(dir.file("another"), "other");
      next.commit();
    }
    EXPECT_EQ(heard.placed(), static_cast<std::size_t>(kFiles - newBefore));
    for (const auto& note : heard.notes) EXPECT_EQ(note.folder, dir.path());
    for (int i = 0; i < kFiles; ++i) ASSERT_EQ(TempFolder::read(path(i)), "new " + std::to_string(i));
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
  EXPECT_GT(cutShort, 0);  // the kills landed among the renames
}

/// The old file's inode, size and last change in a record, 0 0 0 where there is none.
std::string oldFile(bool there, const struct stat& st) {
  if (!there) return "0 0 0";
  return std::to_string(st.st_ino) + ' ' + std::to_string(st.st_size) + ' ' +
         std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
}

/// A record of a commit as a batch writes it: temporary and target names, in order, each with
/// the files as they are in `folder` now (the temporary the staged file, or the target where the
/// temporary is gone, placed already; the target the old file).
std::string commitRecord(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& pairs,
                         bool whole = true) {
  std::string bytes = "orvalis commit record 2\n";
  for (const auto& [temp, target] : pairs) {
    struct stat t {}, g {};
    const bool tempThere = ::lstat((folder + "/" + temp).c_str(), &t) == 0;
    const bool targetThere = ::lstat((folder + "/" + target).c_str(), &g) == 0;
    const struct stat& staged = tempThere ? t : g;
    const long long ns = static_cast<long long>(staged.st_mtim.tv_sec) * 1000000000LL + staged.st_mtim.tv_nsec;
    bytes += temp + '\0' + target + '\0' + std::to_string(staged.st_ino) + ' ' + std::to_string(staged.st_size) + ' ' +
             std::to_string(ns) + ' ' + oldFile(tempThere && targetThere, g) + '\0';
  }
  return whole ? bytes + "end\n" : bytes;
}

// Records made by hand are outside input: a commit is completed only from a whole record of a
// dead writer that names temporaries of files of its own folder, every one still the file it
// staged or placed; a record whose files changed since is dropped, anything else is left as it
// is, said once, with every file and temporary as they were.
TEST(FileBatch, ARecordIsCompletedOnlyWhenWholeItsOwnAndItsWriterGone) {
  const std::string tempA = ".a.dam.~AAAAAA", tempB = ".b.dam.~BBBBBB", record = ".orv-commit.~RRRRRR";
  enum class Left { Nothing, Record, Told, Dropped };
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const Pairs both = {{tempA, "a.dam"}, {tempB, "b.dam"}};
  enum class Since { Nothing, TargetWritten, TempWritten, V1 };
  struct RecordCase {
    const char* name;
    Pairs pairs;
    const char* text;    // a record of other bytes than a batch writes (pairs unused)
    bool whole;          // written to its end
    bool tempAGone;      // the first file was placed before the kill
    bool locked;         // its writer still holds it
    Since since;         // what changed after the record was written
    Left left;
    std::size_t placed;
  };
  const RecordCase cases[] = {
      {"whole", both, nullptr, true, false, false, Since::Nothing, Left::Nothing, 2},
      {"the first already placed", both, nullptr, true, true, false, Since::Nothing, Left::Nothing, 1},
      {"a target with a folder", {{tempA, "a.dam"}, {".b.dam.~BBBBBB", "sub/../b.dam"}}, nullptr, true, false, false,
       Since::Nothing, Left::Told, 0},
      {"a target outside the folder", {{tempA, "a.dam"}, {"..", ".."}}, nullptr, true, false, false, Since::Nothing,
       Left::Told, 0},
      {"a temporary of another file", {{tempB, "a.dam"}}, nullptr, true, false, false, Since::Nothing, Left::Told, 0},
      {"a file that is no temporary", {{"a.dam", "b.dam"}}, nullptr, true, false, false, Since::Nothing, Left::Told, 0},
      {"no record at all", {}, "a.dam\nb.dam\n", true, false, false, Since::Nothing, Left::Told, 0},
      {"a record of the first layout", {}, nullptr, true, false, false, Since::V1, Left::Told, 0},
      {"its writer at work", both, nullptr, true, false, true, Since::Nothing, Left::Record, 0},
      {"cut short while written", {{tempA, "a.dam"}}, nullptr, false, false, false, Since::Nothing, Left::Nothing, 0},
      // Another run wrote a file since: completing would mix the two runs.
      {"a target written again", both, nullptr, true, false, false, Since::TargetWritten, Left::Dropped, 0},
      {"a placed target written again", both, nullptr, true, true, false, Since::TargetWritten, Left::Dropped, 0},
      {"a temporary written again", both, nullptr, true, false, false, Since::TempWritten, Left::Dropped, 0},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    fs::create_directory(dir.file("sub"));
    dir.write("a.dam", c.tempAGone ? "new a" : "old a");
    dir.write("b.dam", "old b");
    if (!c.tempAGone) dir.write(tempA, "new a");
    dir.write(tempB, "new b");
    backdateAll(dir.path());  // a killed run's, not a save at work
    dir.write(record, c.text ? std::string(c.text)
                      : c.since == Since::V1
                          ? "orvalis commit record 1\n" + tempA + '\0' + "a.dam" + '\0' + "end\n"
                          : commitRecord(dir.path(), c.pairs, c.whole));
    backdateAll(dir.path());
    if (c.since == Since::TargetWritten) {
      fs::remove(dir.file("a.dam"));
      dir.write("a.dam", "another run's a");
    } else if (c.since == Since::TempWritten) {
      dir.write(tempB, "new b, changed");
    }
    const int writer = c.locked ? ::open(dir.file(record).c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (c.locked) {
      ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    }
    const auto before = contents(dir.path());

    HeardCommits heard;
    platform::replaceFileAtomically(dir.file("other"), "other");
    std::vector<std::pair<std::string, std::string>> expected = before;
    if (c.placed > 0) {
      expected = {{"a.dam", "new a"}, {"b.dam", "new b"}};
    } else if (c.left == Left::Nothing || c.left == Left::Dropped) {
      // A dropped record goes too; its temporaries stay until a save of their own file.
      std::erase_if(expected, [&](const auto& file) { return file.first == record; });
    }
    expected.emplace_back("other", "other");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents(dir.path()), expected);
    EXPECT_EQ(heard.placed(), c.placed);
    const auto told = [&](bool dropped) {
      return std::any_of(heard.notes.begin(), heard.notes.end(), [&](const platform::CommitNote& n) {
        return n.record == dir.file(record) && !n.problem.empty() && n.dropped == dropped;
      });
    };
    EXPECT_EQ(told(false), c.left == Left::Told);
    EXPECT_EQ(told(true), c.left == Left::Dropped);

    if (c.locked) {
      // Its writer gone, the next save completes it.
      ::close(writer);
      platform::FileBatch next;
      next.stage(dir.file("other"), "again");
      next.stage(dir.file("another"), "again");
      next.commit();
      EXPECT_EQ(heard.placed(), 2u);
      EXPECT_EQ(contents(dir.path()), (std::vector<std::pair<std::string, std::string>>{
                                          {"a.dam", "new a"}, {"another", "again"}, {"b.dam", "new b"}, {"other", "again"}}));
    }
  }
}

}  // namespace
